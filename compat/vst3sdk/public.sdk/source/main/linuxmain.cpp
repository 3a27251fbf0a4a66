// The module's entry points. Linux hosts call ModuleEntry/ModuleExit; the
// counted InitDll/ExitDll pair is exported as well. Both pairs share one
// counter, so whichever the host uses, the initialisers run once when the
// count leaves zero and the terminators once when it returns there.
#include "pluginterfaces/base/fplatform.h"

#include "moduleentry.h"

namespace
{

int moduleCounter = 0;

bool enter(void* handle)
{
    // A failing initialiser is passed over: the module still works, at
    // most without what that initialiser provides.
    if (++moduleCounter == 1)
        Steinberg::ModuleEntryDetail::enterModule(handle);
    return true;
}

bool leave()
{
    // An exit without a matching entry is refused and leaves the count at
    // zero, so the next entry still initialises the module.
    if (moduleCounter <= 0)
    {
        moduleCounter = 0;
        return false;
    }
    if (--moduleCounter == 0)
        Steinberg::ModuleEntryDetail::leaveModule();
    return true;
}

} // namespace

extern "C"
{

    SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
    {
        return enter(sharedLibraryHandle);
    }

    SMTG_EXPORT_SYMBOL bool ModuleExit()
    {
        return leave();
    }

    SMTG_EXPORT_SYMBOL bool InitDll()
    {
        return enter(nullptr);
    }

    SMTG_EXPORT_SYMBOL bool ExitDll()
    {
        return leave();
    }

} // extern "C"
