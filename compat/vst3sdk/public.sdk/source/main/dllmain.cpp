// The module's entry points on Windows: the DLL entry point records the
// module handle when the process attaches the DLL, and the host's counted
// InitDll/ExitDll run the initialisers when the count leaves zero and the
// terminators when it returns there.
#include "pluginterfaces/base/fplatform.h"
#include "public.sdk/source/main/moduleinit.h"

#include <windows.h>

#include <vector>

#include "moduleentry.h"

namespace
{

HINSTANCE ghInst = nullptr;

std::string toUtf8(const wchar_t* text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

} // namespace

namespace Steinberg
{

PlatformModuleHandle getPlatformModuleHandle()
{
    return ghInst;
}

std::string getPlatformModulePath()
{
    if (ghInst == nullptr)
        return {};
    // Long paths: grow the buffer until the whole name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768)
    {
        const DWORD length =
            GetModuleFileNameW(ghInst, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return toUtf8(buffer.data(), static_cast<int>(length));
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

namespace ModuleEntryDetail
{

// The handle is the DLL's own, known since the process attached it.
void attachModuleHandle(void*) {}
void detachModuleHandle() {}

} // namespace ModuleEntryDetail
} // namespace Steinberg

extern "C"
{

    SMTG_EXPORT_SYMBOL bool InitDll()
    {
        return Steinberg::ModuleEntryDetail::enter(nullptr);
    }

    SMTG_EXPORT_SYMBOL bool ExitDll()
    {
        return Steinberg::ModuleEntryDetail::leave();
    }

} // extern "C"

BOOL WINAPI DllMain(HINSTANCE hInst, DWORD dwReason, LPVOID /*lpvReserved*/)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        ghInst = hInst;
    return TRUE;
}
