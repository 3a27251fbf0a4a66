// The factory and the module entry, through a test module loaded as a host
// loads a plug-in.
#include <cstring>
#include <filesystem>
#include <string>

#include "dlmodule.h"
#include "pluginterfaces/base/ipluginbase.h"

using namespace Steinberg;

namespace
{

using GetFactory = IPluginFactory*(PLUGIN_API*)();
using EntryFunc = bool (*)(void*);
using VoidBoolFunc = bool (*)();
using TextFunc = const char* (*)();
using PtrFunc = void* (*)();
using IntFunc = int (*)();

const TUID kObjectId = INLINE_UID(1, 2, 3, 4);
const TUID kNothingId = INLINE_UID(5, 6, 7, 8);
const TUID kThrowerId = INLINE_UID(9, 10, 11, 12);
const TUID kUnknownId = INLINE_UID(0xDEAD, 0xBEEF, 0, 0);

struct TestModule : DlModule
{
    TestModule() : DlModule(FENROW_TEST_MODULE) {}
    IPluginFactory* factory() { return symbol<GetFactory>("GetPluginFactory")(); }
    std::string events() { return symbol<TextFunc>("fenrowTestEvents")(); }
};

TEST(CompatFactory, CountsReferencesAndClearsTheModulePointer)
{
    TestModule module;
    auto alive = module.symbol<VoidBoolFunc>("fenrowTestFactoryAlive");
    IPluginFactory* first = module.factory();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(alive());
    IPluginFactory* second = module.factory();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->addRef(), 3u);
    EXPECT_EQ(first->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_TRUE(alive());
    EXPECT_EQ(first->release(), 0u);
    EXPECT_FALSE(alive());

    IPluginFactory* fresh = module.factory();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->countClasses(), 3);
    EXPECT_EQ(fresh->release(), 0u);
}

TEST(CompatFactory, AnswersItsThreeInterfacesOnly)
{
    TestModule module;
    IPluginFactory* factory = module.factory();
    for (const auto* iid : {FUnknown::iid.toTUID(), IPluginFactory::iid.toTUID(),
                            IPluginFactory2::iid.toTUID(), IPluginFactory3::iid.toTUID()})
    {
        void* obj = nullptr;
        EXPECT_EQ(factory->queryInterface(iid, &obj), kResultOk);
        EXPECT_EQ(obj, static_cast<void*>(factory));
        factory->release();
    }
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->queryInterface(IPluginBase::iid.toTUID(), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory->release(), 0u);
}

TEST(CompatFactory, ReportsFactoryInfoAndAllThreeRecordKinds)
{
    TestModule module;
    IPluginFactory* factory = module.factory();
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Test Vendor");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);

    FUnknownPtr<IPluginFactory3> factory3(factory);
    ASSERT_TRUE(factory3);

    // Class 0: registered with 8-bit texts; the Unicode record is its UTF-16
    // conversion, with a malformed byte turned into U+FFFD.
    PClassInfo2 info2;
    ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
    EXPECT_STREQ(info2.name, "T\xC3\xABst \xF0\x9F\x8E\x9B bad\xFF");
    EXPECT_EQ(info2.classFlags, 1u);
    PClassInfoW infoW;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(infoW.name)),
              u"T\u00EBst \U0001F39B bad\uFFFD");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(infoW.sdkVersion)), u"VST 3");
    EXPECT_EQ(std::memcmp(infoW.cid, kObjectId, sizeof(TUID)), 0);
    EXPECT_STREQ(infoW.subCategories, "Fx");

    // Class 1: a version-1 record reads back with empty version-2 fields.
    ASSERT_EQ(factory3->getClassInfo2(1, &info2), kResultOk);
    EXPECT_STREQ(info2.name, "Nothing");
    EXPECT_STREQ(info2.version, "");
    PClassInfo info1;
    ASSERT_EQ(factory->getClassInfo(1, &info1), kResultOk);
    EXPECT_EQ(info1.cardinality, 1);
    EXPECT_STREQ(info1.category, "Service");

    // Class 2: registered with Unicode texts, so only the Unicode record.
    EXPECT_EQ(factory->getClassInfo(2, &info1), kResultFalse);
    EXPECT_EQ(factory3->getClassInfo2(2, &info2), kResultFalse);
    ASSERT_EQ(factory3->getClassInfoUnicode(2, &infoW), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(infoW.name)), u"Thrower");

    for (int32 index : {-1, 3})
    {
        EXPECT_EQ(factory->getClassInfo(index, &info1), kInvalidArgument);
        EXPECT_EQ(factory3->getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(factory3->getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    factory3 = nullptr;
    EXPECT_EQ(factory->release(), 0u);
}

TEST(CompatFactory, CreatesWithContextAndRefusesWithNullObject)
{
    TestModule module;
    IPluginFactory* factory = module.factory();
    auto destroyed = module.symbol<IntFunc>("fenrowTestObjectsDestroyed");

    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(kObjectId, IPluginBase::iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(module.symbol<PtrFunc>("fenrowTestLastContext")(),
              module.symbol<PtrFunc>("fenrowTestContextTag")());
    // The caller holds the only reference.
    EXPECT_EQ(static_cast<IPluginBase*>(obj)->release(), 0u);
    EXPECT_EQ(destroyed(), 1);

    struct Case
    {
        const char* what;
        const TUID* cid;
        FIDString iid;
    };
    const Case refused[] = {
        {"unknown class", &kUnknownId, IPluginBase::iid},
        {"create function returns null", &kNothingId, IPluginBase::iid},
        {"create function throws", &kThrowerId, IPluginBase::iid},
        {"interface not answered", &kObjectId, IPluginFactory::iid},
    };
    for (const Case& c : refused)
    {
        obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->createInstance(*c.cid, c.iid, &obj), kNoInterface) << c.what;
        EXPECT_EQ(obj, nullptr) << c.what;
    }
    // The object made for the unanswered interface was released again.
    EXPECT_EQ(destroyed(), 2);
    EXPECT_EQ(factory->createInstance(kObjectId, IPluginBase::iid, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->release(), 0u);
}

#if defined(_WIN32)
TEST(CompatModuleEntry, CountsInitDllAndKeepsTheHandleOfTheDll)
{
    TestModule module;
    auto initDll = module.symbol<VoidBoolFunc>("InitDll");
    auto exitDll = module.symbol<VoidBoolFunc>("ExitDll");
    auto handle = module.symbol<PtrFunc>("fenrowTestModuleHandle");
    // The DLL entry point recorded the handle when the DLL was loaded.
    EXPECT_EQ(handle(), module.handle);

    // Lowest priority first; a throwing initialiser does not stop the rest.
    EXPECT_EQ(module.events(), "");
    EXPECT_TRUE(initDll());
    EXPECT_EQ(module.events(), "init-early;init-late;");
    EXPECT_TRUE(initDll());
    EXPECT_TRUE(exitDll());
    EXPECT_EQ(module.events(), "init-early;init-late;");
    EXPECT_TRUE(exitDll());
    EXPECT_EQ(module.events(), "init-early;init-late;exit;");
    EXPECT_EQ(handle(), module.handle);

    // An exit below zero is refused and leaves the count at zero.
    EXPECT_FALSE(exitDll());
    module.symbol<void (*)()>("fenrowTestClearEvents")();
    EXPECT_TRUE(initDll());
    EXPECT_EQ(module.events(), "init-early;init-late;");
    EXPECT_TRUE(exitDll());
    EXPECT_EQ(module.events(), "init-early;init-late;exit;");
}
#else
TEST(CompatModuleEntry, SharesOneCounterBetweenBothEntryPairs)
{
    TestModule module;
    auto moduleEntry = module.symbol<EntryFunc>("ModuleEntry");
    auto moduleExit = module.symbol<VoidBoolFunc>("ModuleExit");
    auto initDll = module.symbol<VoidBoolFunc>("InitDll");
    auto exitDll = module.symbol<VoidBoolFunc>("ExitDll");
    auto handle = module.symbol<PtrFunc>("fenrowTestModuleHandle");

    // Lowest priority first; a throwing initialiser does not stop the rest.
    EXPECT_EQ(module.events(), "");
    EXPECT_TRUE(moduleEntry(module.handle));
    EXPECT_EQ(module.events(), "init-early;init-late;");
    EXPECT_EQ(handle(), module.handle);
    EXPECT_TRUE(initDll());
    EXPECT_TRUE(exitDll());
    EXPECT_EQ(module.events(), "init-early;init-late;");
    EXPECT_TRUE(moduleExit());
    EXPECT_EQ(module.events(), "init-early;init-late;exit;");
    EXPECT_EQ(handle(), nullptr);

    // An exit below zero is refused and leaves the count at zero.
    EXPECT_FALSE(exitDll());
    EXPECT_FALSE(moduleExit());
    module.symbol<void (*)()>("fenrowTestClearEvents")();
    EXPECT_TRUE(initDll());
    EXPECT_EQ(module.events(), "init-early;init-late;");
    // Entered through InitDll the module finds a handle of its own.
    void* own = handle();
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(DlModule::find(own, "GetPluginFactory"), DlModule::find(module.handle, "GetPluginFactory"));
    EXPECT_TRUE(exitDll());
    EXPECT_EQ(module.events(), "init-early;init-late;exit;");
}
#endif

TEST(CompatModuleEntry, KnowsItsOwnFilePath)
{
    TestModule module;
    EXPECT_EQ(std::string(module.symbol<TextFunc>("fenrowTestModulePath")()), FENROW_TEST_MODULE);
}

TEST(CompatModuleEntry, KnowsItsFullPathWhenLoadedByARelativeOne)
{
    // The module's path is whole whatever name the host loaded it by; on
    // Linux the loader keeps that name, and the path is made whole from the
    // working directory. (Run on its own, as CTest does, this is the
    // module's first load in the process.)
    const std::filesystem::path full = FENROW_TEST_MODULE;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(full.parent_path());
    {
        DlModule module((std::filesystem::path(".") / full.filename()).string());
        EXPECT_EQ(std::string(module.symbol<TextFunc>("fenrowTestModulePath")()), full.string());
    }
    std::filesystem::current_path(previous);
}

} // namespace
