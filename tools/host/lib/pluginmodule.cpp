#include "pluginmodule.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace FenrowHost
{

namespace
{

using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();
using GetFactoryFunc = Steinberg::IPluginFactory*(PLUGIN_API*)();

bool isDirectory(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0;
}

// dlopen searches the library path for a bare file name, not the current
// folder, and the module finds its resources from the path it was loaded by.
std::string absolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

} // namespace

std::string PluginModule::moduleFileFor(const std::string& bundleOrFile)
{
    if (!isDirectory(bundleOrFile))
        return bundleOrFile;
    std::string bundle = bundleOrFile;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    const std::string suffix = ".vst3";
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

std::unique_ptr<PluginModule> PluginModule::load(const std::string& bundleOrFile,
                                                 std::string& error)
{
    std::unique_ptr<PluginModule> module(new PluginModule);
    module->path = absolutePath(moduleFileFor(bundleOrFile));
    if (!exists(module->path))
    {
        error = "no plug-in module at " + module->path;
        return nullptr;
    }
    module->dlHandle = dlopen(module->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->dlHandle == nullptr)
    {
        const char* why = dlerror();
        error = "cannot load " + module->path + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    // Linux hosts enter through ModuleEntry; InitDll is the other pair.
    if (auto entry = reinterpret_cast<ModuleEntryFunc>(dlsym(module->dlHandle, "ModuleEntry")))
    {
        module->enteredThroughModuleEntry = true;
        module->entered = entry(module->dlHandle);
    }
    else if (auto init = reinterpret_cast<ModuleExitFunc>(dlsym(module->dlHandle, "InitDll")))
    {
        module->entered = init();
    }
    else
    {
        error = module->path + " exports neither ModuleEntry nor InitDll";
        return nullptr;
    }
    if (!module->entered)
    {
        error = module->path + ": the module refused to initialise";
        return nullptr;
    }
    auto getFactory = reinterpret_cast<GetFactoryFunc>(dlsym(module->dlHandle, "GetPluginFactory"));
    if (getFactory == nullptr)
    {
        error = module->path + " does not export GetPluginFactory";
        return nullptr;
    }
    // The reference GetPluginFactory hands out is ours.
    module->pluginFactory = Steinberg::owned(getFactory());
    if (!module->pluginFactory)
    {
        error = module->path + ": GetPluginFactory returned no factory";
        return nullptr;
    }
    return module;
}

PluginModule::~PluginModule()
{
    pluginFactory = nullptr;
    if (dlHandle == nullptr)
        return;
    if (entered)
    {
        const char* exitName = enteredThroughModuleEntry ? "ModuleExit" : "ExitDll";
        if (auto exitFunc = reinterpret_cast<ModuleExitFunc>(dlsym(dlHandle, exitName)))
            exitFunc();
    }
    dlclose(dlHandle);
}

} // namespace FenrowHost
