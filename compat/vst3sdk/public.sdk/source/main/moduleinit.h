// Module initialisers and terminators: functions registered by static objects
// anywhere in the module, run when the host first enters the module
// (ModuleEntry or InitDll raising the shared count from zero) and when it
// leaves it for the last time (the count returning to zero).
#pragma once

#include <functional>
#include <limits>
#include <string>

#include "pluginterfaces/base/ftypes.h"

#if SMTG_OS_WINDOWS
using HINSTANCE = struct HINSTANCE__*;
#endif

namespace Steinberg
{

// The handle of this module as the platform knows it: on Windows the DLL's
// instance handle, which the DLL entry point records; on Linux the handle
// that dlopen gives for the module file (the one the host passed to
// ModuleEntry, or one the module took itself when entered through InitDll).
#if SMTG_OS_WINDOWS
using PlatformModuleHandle = HINSTANCE;
#else
using PlatformModuleHandle = void*;
#endif

using ModuleInitFunction = std::function<void()>;
using ModuleInitPriority = uint32;
static constexpr ModuleInitPriority DefaultModulePriority =
    std::numeric_limits<ModuleInitPriority>::max() / 2;

// Registers func to run when the module is entered; lower priorities run
// first, equal priorities in registration order.
struct ModuleInitializer
{
    ModuleInitializer(ModuleInitFunction&& func, ModuleInitPriority prio = DefaultModulePriority);
};

// Registers func to run when the module is left for the last time; lower
// priorities run first, equal priorities in registration order.
struct ModuleTerminator
{
    ModuleTerminator(ModuleInitFunction&& func, ModuleInitPriority prio = DefaultModulePriority);
};

// The module's handle: on Windows from the moment the process attached the
// DLL; on Linux while the host has the module entered, else null.
PlatformModuleHandle getPlatformModuleHandle();

// Not part of the SDK (its Windows code asks the DLL handle directly): the
// full path of the module file that holds this code, in UTF-8, e.g.
// "C:\Program Files\Common Files\VST3\X.vst3\Contents\x86_64-win\X.vst3" (the DLL
// handle's file name) or "/usr/lib/vst3/X.vst3/Contents/x86_64-linux/X.so"
// (dladdr on an address inside the module). Works at any time after the
// module is loaded, also from an initialiser; empty when the loader cannot
// tell. Cutting two path components off it gives the bundle's "Contents"
// folder.
std::string getPlatformModulePath();

} // namespace Steinberg
