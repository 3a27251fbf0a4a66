// Internal link between the platform's module entry points (linuxmain.cpp,
// dllmain.cpp) and the initialiser registry. Not a header of the SDK;
// nothing outside this folder uses it.
#pragma once

namespace Steinberg
{
namespace ModuleEntryDetail
{

// Every entry point of the host counts here, whichever pair it uses: the
// call that raises the count from zero attaches the module handle (null:
// find our own) and runs the initialisers. Answers true.
bool enter(void* hostHandle);
// Counts down; the call that brings the count back to zero runs the
// terminators and detaches the handle. An exit without a matching entry
// answers false and leaves the count at zero, so the next entry still
// initialises the module.
bool leave();

// The platform's side, called by enter and leave only.
void attachModuleHandle(void* hostHandle);
void detachModuleHandle();

} // namespace ModuleEntryDetail
} // namespace Steinberg
