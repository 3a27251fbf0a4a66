/*
 * Finds the module file of a bundle or takes a file path, loads it with the platform loader,
 * enters it through ModuleEntry or InitDll and takes its factory from GetPluginFactory. The
 * helpers in the anonymous namespace give load() one set of calls over Windows (wide paths,
 * LoadLibraryW) and other systems (stat, dlopen). load() records whether and how the module was
 * entered, and the destructor uses that to pick the matching exit before unloading. On every
 * failure after the library opens, load() returns null and the unique_ptr destroys the partly
 * built module, so the library is still closed and its exit called only if entry succeeded.
 */
#include "pluginmodule.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#endif

#include <filesystem>
#include <system_error>

namespace FenrowHost
{

namespace
{

using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();
using GetFactoryFunc = Steinberg::IPluginFactory*(PLUGIN_API*)();

#if defined(_WIN32)

// A Windows bundle holds its DLL under the bundle's own name.
constexpr const char* kPlatformFolder = "\\Contents\\x86_64-win\\";
constexpr const char* kModuleSuffix = ".vst3";
constexpr const char* kSeparators = "\\/";

// Two conversions: the first asks for the needed length, the second writes into a string of that
// length. The explicit byte count keeps the terminator out of the result, and an empty or
// unconvertible path gives an empty string.
std::wstring widePath(const std::string& utf8)
{
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

// False both for a file and for a path whose attributes cannot be read.
bool isDirectory(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::string& path)
{
    return GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// On failure `why` gets the numeric system error code, and null is returned.
void* openModule(const std::string& path, std::string& why)
{
    HMODULE module = LoadLibraryW(widePath(path).c_str());
    if (module == nullptr)
        why = "error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* findSymbol(void* module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void closeModule(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}

#else

constexpr const char* kPlatformFolder = "/Contents/x86_64-linux/";
constexpr const char* kModuleSuffix = ".so";
constexpr const char* kSeparators = "/";

// A failed stat, such as for a missing path, counts as not a directory.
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

void* openModule(const std::string& path, std::string& why)
{
    // RTLD_NOW resolves every symbol at load, so unresolved references fail here rather than on
    // first call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        const char* error = dlerror();
        why = error != nullptr ? error : "unknown error";
    }
    return module;
}

void* findSymbol(void* module, const char* name)
{
    return dlsym(module, name);
}

void closeModule(void* module)
{
    dlclose(module);
}

#endif

// Null when the module does not export the name, which is how load() and the destructor tell the
// entry pairs apart.
template <typename F> F symbolOf(void* module, const char* name)
{
    return reinterpret_cast<F>(findSymbol(module, name));
}

// dlopen searches the library path for a bare file name, not the current
// folder, and the module finds its resources from the path it was loaded by.
std::string absolutePath(const std::string& path)
{
    // If the absolute path cannot be formed the path is used as given.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

} // namespace

// Example: "/p/X.vst3/" loses its trailing separator, gives the name "X", and becomes
// "/p/X.vst3/Contents/x86_64-linux/X.so"; a path with no separator keeps its whole text as the
// name, and a name that is exactly ".vst3" is not shortened.
std::string PluginModule::moduleFileFor(const std::string& bundleOrFile)
{
    if (!isDirectory(bundleOrFile))
        return bundleOrFile;
    std::string bundle = bundleOrFile;
    // Stops at one character so a root path such as "/" is not emptied.
    while (bundle.size() > 1 && std::string(kSeparators).find(bundle.back()) != std::string::npos)
        bundle.pop_back();
    std::string name = bundle.substr(bundle.find_last_of(kSeparators) + 1);
    const std::string suffix = ".vst3";
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return bundle + kPlatformFolder + name + kModuleSuffix;
}

std::unique_ptr<PluginModule> PluginModule::load(const std::string& bundleOrFile,
                                                 std::string& error)
{
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<PluginModule> module(new PluginModule);
    module->path = absolutePath(moduleFileFor(bundleOrFile));
    if (!exists(module->path))
    {
        error = "no plug-in module at " + module->path;
        return nullptr;
    }
    std::string why;
    module->dlHandle = openModule(module->path, why);
    if (module->dlHandle == nullptr)
    {
        error = "cannot load " + module->path + ": " + why;
        return nullptr;
    }
    // Linux hosts enter through ModuleEntry; InitDll is the other pair, and
    // the only one on Windows.
    if (auto entry = symbolOf<ModuleEntryFunc>(module->dlHandle, "ModuleEntry"))
    {
        // Remembered so the destructor calls ModuleExit rather than ExitDll.
        module->enteredThroughModuleEntry = true;
        module->entered = entry(module->dlHandle);
    }
    else if (auto init = symbolOf<ModuleExitFunc>(module->dlHandle, "InitDll"))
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
    auto getFactory = symbolOf<GetFactoryFunc>(module->dlHandle, "GetPluginFactory");
    if (getFactory == nullptr)
    {
        error = module->path + " does not export GetPluginFactory";
        return nullptr;
    }
    // The reference GetPluginFactory hands out is ours.
    module->pluginFactory = Steinberg::owned(getFactory());
    // An empty result here means the module gave no factory at all.
    if (!module->pluginFactory)
    {
        error = module->path + ": GetPluginFactory returned no factory";
        return nullptr;
    }
    return module;
}

// The factory is released first because its release runs code inside the module, which must still
// be entered and loaded.
PluginModule::~PluginModule()
{
    pluginFactory = nullptr;
    if (dlHandle == nullptr)
        return;
    if (entered)
    {
        // The exit paired with whichever entry load() called; a module whose entry returned false
        // gets no exit call.
        const char* exitName = enteredThroughModuleEntry ? "ModuleExit" : "ExitDll";
        if (auto exitFunc = symbolOf<ModuleExitFunc>(dlHandle, exitName))
            exitFunc();
    }
    closeModule(dlHandle);
}

} // namespace FenrowHost
