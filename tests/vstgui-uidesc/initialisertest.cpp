// The module's GUI initialiser: the resource folder cut from module paths,
// and, through a module loaded from a bundle folder, VSTGUI::init with the
// module handle, the resource path set, and VSTGUI::exit at the last exit
// (on Windows through Win32Factory and the DLL's own handle).
#include "public.sdk/source/vst/vstguiresourcepath.h"

#include "dlmodule.h"
#include "scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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
#if defined(_WIN32)
        // Cut at backslashes only, as Windows gives the module's path.
        {"C:\\Program Files\\Common Files\\VST3\\FenrowCompressor.vst3\\Contents\\x86_64-win\\"
         "FenrowCompressor.vst3",
         "C:\\Program Files\\Common Files\\VST3\\FenrowCompressor.vst3\\Contents\\Resources"},
        {"C:\\a\\b\\c.vst3", "C:\\a\\Resources"},
        {"C:\\b\\c.vst3", "C:\\Resources"},
        {"\\\\server\\share\\A B.vst3\\Contents\\x86_64-win\\A B.vst3",
         "\\\\server\\share\\A B.vst3\\Contents\\Resources"},
        {"C:\\c.vst3", std::nullopt}, // a module in a drive's root folder
        {"C:/a/b/c.vst3", std::nullopt},
        {"c.vst3", std::nullopt},
        {"", std::nullopt},
        {"C:\\\xc3\xa4\\\xc3\xb6\\m.vst3", "C:\\\xc3\xa4\\Resources"}, // UTF-8 passes
#else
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
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(resourcePathFromModulePath(c.modulePath), c.expected)
            << '"' << c.modulePath << '"';
}

namespace
{

#if defined(_WIN32)
constexpr const char* kPlatformFolder = "x86_64-win";
constexpr const char* kModuleName = "Probe.vst3";
#else
constexpr const char* kPlatformFolder = "x86_64-linux";
constexpr const char* kModuleName = "Probe.so";
#endif

// The probe module copied into a bundle-shaped folder and loaded from there.
class BundledModule
{
public:
    BundledModule() : root(FenrowTest::makeScratchFolder("initbundle"))
    {
        if (root.empty())
            return;
        const auto platformFolder =
            std::filesystem::path(root) / "Probe.vst3" / "Contents" / kPlatformFolder;
        std::filesystem::create_directories(platformFolder);
        const std::string modulePath = (platformFolder / kModuleName).string();
        std::filesystem::copy_file(FENROW_INIT_PROBE_MODULE, modulePath);
        module = std::make_unique<DlModule>(modulePath);
    }
    ~BundledModule()
    {
        module.reset();
        if (!root.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
    void* handle() const { return module ? module->handle : nullptr; }
    template <typename F> F symbol(const char* name) const
    {
        return module ? module->symbol<F>(name) : nullptr;
    }
    std::string resourceFolder() const
    {
        return (std::filesystem::path(root) / "Probe.vst3" / "Contents" / "Resources").string();
    }

private:
    std::string root;
    std::unique_ptr<DlModule> module;
};

} // namespace

TEST(GUIInitialiser, InitialisesTheLibraryForTheBundle)
{
    BundledModule module;
    ASSERT_NE(module.handle(), nullptr);
    const auto initDll = module.symbol<bool (*)()>("InitDll");
    const auto exitDll = module.symbol<bool (*)()>("ExitDll");
    const auto resourcePath = module.symbol<const char* (*)()>("fenrowProbeResourcePath");
    const auto instance = module.symbol<void* (*)()>("fenrowProbeInstance");
    ASSERT_TRUE(initDll && exitDll && resourcePath && instance);
    const std::string expected = module.resourceFolder();

#if defined(_WIN32)
    ASSERT_TRUE(initDll());
#else
    const auto moduleEntry = module.symbol<bool (*)(void*)>("ModuleEntry");
    const auto moduleExit = module.symbol<bool (*)()>("ModuleExit");
    ASSERT_TRUE(moduleEntry && moduleExit);
    ASSERT_TRUE(moduleEntry(module.handle()));
#endif
    EXPECT_EQ(std::string(resourcePath()), expected);
    EXPECT_EQ(instance(), module.handle());
    // A second entry initialises nothing again.
    ASSERT_TRUE(initDll());
    EXPECT_EQ(instance(), module.handle());
    EXPECT_TRUE(exitDll());
    EXPECT_EQ(std::string(resourcePath()), expected);
    // The last exit shuts the library down: what is asked of it afterwards
    // comes from a fresh factory without handle or folder.
#if defined(_WIN32)
    EXPECT_TRUE(exitDll());
#else
    EXPECT_TRUE(moduleExit());
#endif
    EXPECT_EQ(instance(), nullptr);
    EXPECT_EQ(std::string(resourcePath()), "");

    // Entered through InitDll the module has its own handle.
    ASSERT_TRUE(initDll());
    EXPECT_EQ(instance(), module.handle());
    EXPECT_EQ(std::string(resourcePath()), expected);
    EXPECT_TRUE(exitDll());
}
