// The module's GUI initialiser: the resource folder cut from module paths,
// and, through a module loaded from a bundle folder, VSTGUI::init with the
// module handle, the resource path set, and VSTGUI::exit at the last exit.
#include "public.sdk/source/vst/vstguiresourcepath.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using Steinberg::Vst::resourcePathFromModulePath;

TEST(GUIInitialiser, ResourcePathFromModulePath)
{
    const struct
    {
        const char* modulePath;
        std::optional<std::string> expected;
    } cases[] = {
        {"/usr/lib/vst3/FenrowCompressor.vst3/Contents/x86_64-linux/FenrowCompressor.so",
         "/usr/lib/vst3/FenrowCompressor.vst3/Contents/Resources"},
        {"/home/u/.vst3/A B.vst3/Contents/x86_64-linux/A B.so",
         "/home/u/.vst3/A B.vst3/Contents/Resources"},
        {"/a/b/c.so", "/a/Resources"},
        {"/b/c.so", "/Resources"}, // two separators: the root
        {"relative/dir/c.so", "relative/Resources"},
        {"dir/c.so", std::nullopt}, // one separator
        {"/c.so", std::nullopt},    // a module in the root folder
        {"c.so", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"//", "/Resources"},
        {"/\xc3\xa4/\xc3\xb6/m.so", "/\xc3\xa4/Resources"}, // UTF-8 passes unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(resourcePathFromModulePath(c.modulePath), c.expected)
            << '"' << c.modulePath << '"';
}

namespace
{

class BundledModule
{
public:
    BundledModule()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "initbundle-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        root = pattern;
        const auto platformFolder =
            std::filesystem::path(root) / "Probe.vst3" / "Contents" / "x86_64-linux";
        std::filesystem::create_directories(platformFolder);
        modulePath = (platformFolder / "Probe.so").string();
        std::filesystem::copy_file(FENROW_INIT_PROBE_MODULE, modulePath);
        handle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~BundledModule()
    {
        if (handle)
            dlclose(handle);
        if (!root.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
    template <typename F> F symbol(const char* name) const
    {
        return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }

    std::string root;
    std::string modulePath;
    void* handle{nullptr};
};

} // namespace

TEST(GUIInitialiser, InitialisesTheLibraryForTheBundle)
{
    BundledModule module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    const auto moduleEntry = module.symbol<bool (*)(void*)>("ModuleEntry");
    const auto moduleExit = module.symbol<bool (*)()>("ModuleExit");
    const auto initDll = module.symbol<bool (*)()>("InitDll");
    const auto exitDll = module.symbol<bool (*)()>("ExitDll");
    const auto resourcePath = module.symbol<const char* (*)()>("fenrowProbeResourcePath");
    const auto instance = module.symbol<void* (*)()>("fenrowProbeInstance");
    ASSERT_TRUE(moduleEntry && moduleExit && initDll && exitDll && resourcePath && instance);

    const std::string expected = module.root + "/Probe.vst3/Contents/Resources";
    ASSERT_TRUE(moduleEntry(module.handle));
    EXPECT_EQ(std::string(resourcePath()), expected);
    EXPECT_EQ(instance(), module.handle);
    // A second entry initialises nothing again.
    ASSERT_TRUE(initDll());
    EXPECT_EQ(instance(), module.handle);
    EXPECT_TRUE(exitDll());
    EXPECT_EQ(std::string(resourcePath()), expected);
    // The last exit shuts the library down: what is asked of it afterwards
    // comes from a fresh factory without handle or folder.
    EXPECT_TRUE(moduleExit());
    EXPECT_EQ(instance(), nullptr);
    EXPECT_EQ(std::string(resourcePath()), "");

    // Entered through InitDll the module finds its own handle.
    ASSERT_TRUE(initDll());
    EXPECT_NE(instance(), nullptr);
    EXPECT_EQ(std::string(resourcePath()), expected);
    EXPECT_TRUE(exitDll());
}
