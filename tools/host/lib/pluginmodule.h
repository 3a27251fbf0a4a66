// A plug-in module loaded as a host loads it: dlopen (LoadLibraryW on
// Windows), the module entry, GetPluginFactory. The module stays loaded
// while this object lives.
#pragma once

#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

namespace FenrowHost
{

class PluginModule
{
public:
    // Loads a bundle folder ("X.vst3", whose module is
    // Contents/x86_64-linux/X.so, on Windows Contents\x86_64-win\X.vst3) or
    // a module file (paths in UTF-8). Null with a message in
    // `error` when the module cannot be loaded or has no factory.
    static std::unique_ptr<PluginModule> load(const std::string& path, std::string& error);

    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    Steinberg::IPluginFactory* factory() const { return pluginFactory.get(); }
    const std::string& modulePath() const { return path; }
    void* handle() const { return dlHandle; }

    // The module file inside a bundle folder, or the path itself when it is
    // not a folder.
    static std::string moduleFileFor(const std::string& bundleOrFile);

private:
    PluginModule() = default;

    std::string path;
    void* dlHandle = nullptr;
    bool entered = false;
    bool enteredThroughModuleEntry = false;
    Steinberg::IPtr<Steinberg::IPluginFactory> pluginFactory;
};

} // namespace FenrowHost
