// Internal link between the module entry points and the initialiser
// registry. Not a header of the SDK; nothing outside this folder uses it.
#pragma once

namespace Steinberg
{
namespace ModuleEntryDetail
{

// The count left zero: record the handle (null: find our own) and run the
// initialisers. False when one of them failed.
bool enterModule(void* hostHandle);
// The count returned to zero: run the terminators and forget the handle.
bool leaveModule();

} // namespace ModuleEntryDetail
} // namespace Steinberg
