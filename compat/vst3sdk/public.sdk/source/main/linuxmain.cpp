// The module's entry points on Linux. Linux hosts call ModuleEntry/ModuleExit;
// the counted InitDll/ExitDll pair is exported as well. Both pairs share one
// counter, so whichever the host uses, the initialisers run once when the
// count leaves zero and the terminators once when it returns there.
#include "pluginterfaces/base/fplatform.h"
#include "public.sdk/source/main/moduleinit.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "moduleentry.h"

namespace Steinberg
{
namespace
{

PlatformModuleHandle moduleHandle = nullptr;
bool moduleHandleIsOwn = false;

} // namespace

PlatformModuleHandle getPlatformModuleHandle()
{
    return moduleHandle;
}

std::string getPlatformModulePath()
{
    Dl_info info{};
    // Any address inside this module names the module's file.
    if (dladdr(reinterpret_cast<void*>(&getPlatformModulePath), &info) == 0 ||
        info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        return {};
    std::string path(info.dli_fname);
    if (path.front() != '/')
    {
        // The loader keeps the name the host passed to dlopen, which may be
        // relative to the working directory.
        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size()) == nullptr)
            return {};
        std::string base(cwd.data());
        if (path.compare(0, 2, "./") == 0)
            path.erase(0, 2);
        path = base + (base.back() == '/' ? "" : "/") + path;
    }
    return path;
}

namespace ModuleEntryDetail
{

void attachModuleHandle(void* hostHandle)
{
    moduleHandleIsOwn = false;
    moduleHandle = hostHandle;
    if (moduleHandle != nullptr)
        return;
    // Entered without a handle (InitDll): take one of our own. RTLD_NOLOAD
    // never loads anything, it only finds the module already loaded.
    const std::string path = getPlatformModulePath();
    if (!path.empty())
        moduleHandle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    moduleHandleIsOwn = moduleHandle != nullptr;
}

void detachModuleHandle()
{
    if (moduleHandleIsOwn)
        dlclose(moduleHandle);
    moduleHandle = nullptr;
    moduleHandleIsOwn = false;
}

} // namespace ModuleEntryDetail
} // namespace Steinberg

extern "C"
{

    SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
    {
        return Steinberg::ModuleEntryDetail::enter(sharedLibraryHandle);
    }

    SMTG_EXPORT_SYMBOL bool ModuleExit()
    {
        return Steinberg::ModuleEntryDetail::leave();
    }

    SMTG_EXPORT_SYMBOL bool InitDll()
    {
        return Steinberg::ModuleEntryDetail::enter(nullptr);
    }

    SMTG_EXPORT_SYMBOL bool ExitDll()
    {
        return Steinberg::ModuleEntryDetail::leave();
    }

} // extern "C"
