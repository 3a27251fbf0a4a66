#include "public.sdk/source/main/moduleinit.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "moduleentry.h"

namespace Steinberg
{
namespace
{

using FunctionList = std::vector<std::pair<ModuleInitPriority, ModuleInitFunction>>;

// Function-local statics: registrations come from other files' static
// objects, whose construction order is unknown.
FunctionList& initFunctions()
{
    static FunctionList list;
    return list;
}

FunctionList& terminateFunctions()
{
    static FunctionList list;
    return list;
}

// Runs every function, lowest priority first; registration order breaks
// ties. One that throws is passed over: nothing may leave the module.
bool runSorted(FunctionList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    bool allRan = true;
    for (auto& entry : list)
    {
        try
        {
            if (entry.second)
                entry.second();
        }
        catch (...)
        {
            allRan = false;
        }
    }
    return allRan;
}

PlatformModuleHandle moduleHandle = nullptr;
bool moduleHandleIsOwn = false;

} // namespace

ModuleInitializer::ModuleInitializer(ModuleInitFunction&& func, ModuleInitPriority prio)
{
    initFunctions().emplace_back(prio, std::move(func));
}

ModuleTerminator::ModuleTerminator(ModuleInitFunction&& func, ModuleInitPriority prio)
{
    terminateFunctions().emplace_back(prio, std::move(func));
}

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

bool enterModule(void* hostHandle)
{
    moduleHandleIsOwn = false;
    moduleHandle = hostHandle;
    if (moduleHandle == nullptr)
    {
        // Entered without a handle (InitDll): take one of our own. RTLD_NOLOAD
        // never loads anything, it only finds the module already loaded.
        const std::string path = getPlatformModulePath();
        if (!path.empty())
            moduleHandle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        moduleHandleIsOwn = moduleHandle != nullptr;
    }
    return runSorted(initFunctions());
}

bool leaveModule()
{
    const bool allRan = runSorted(terminateFunctions());
    if (moduleHandleIsOwn)
        dlclose(moduleHandle);
    moduleHandle = nullptr;
    moduleHandleIsOwn = false;
    return allRan;
}

} // namespace ModuleEntryDetail
} // namespace Steinberg
