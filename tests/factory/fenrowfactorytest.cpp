// The built plug-in module, loaded as a host loads it: its factory, class
// records, instance creation, pairing and module entry.
#include <cstring>
#include <string>

#include "dlmodule.h"
#include "fenrowcompids.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"

using namespace Steinberg;

namespace
{

using GetFactory = IPluginFactory*(PLUGIN_API*)();
using EntryFunc = bool (*)(void*);
using VoidBoolFunc = bool (*)();

// Each factory() call looks up GetPluginFactory and calls it, handing the caller one reference to
// release.
struct Module : DlModule
{
    Module() : DlModule(FENROW_MODULE_FILE) {}
    IPluginFactory* factory() { return symbol<GetFactory>("GetPluginFactory")(); }
};

// What a record must hold: every byte not filled by a value is zero.
PClassInfo2 expectedRecord(const FUID& cid, const char* category, const char* name, uint32 flags,
                           const char* subCategories)
{
    PClassInfo2 info;
    // Zeroing the whole struct first leaves padding, and each array's tail after strcpy's
    // terminator, at zero, which the whole-struct memcmp in expectRecord checks.
    std::memset(static_cast<void*>(&info), 0, sizeof(info));
    std::memcpy(info.cid, cid.toTUID(), sizeof(TUID));
    // expectRecord checks this constant's value as the literal 0x7FFFFFFF.
    info.cardinality = PClassInfo::kManyInstances;
    std::strcpy(info.category, category);
    std::strcpy(info.name, name);
    info.classFlags = flags;
    std::strcpy(info.subCategories, subCategories);
    std::strcpy(info.version, "1.2.0.0");
    std::strcpy(info.sdkVersion, kVstVersionString);
    return info;
}

std::u16string wide(const char16* text)
{
    // Builds the string from the pointer up to its zero unit, reading char16 as char16_t.
    return reinterpret_cast<const char16_t*>(text);
}
std::u16string wide(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

// Checks one index through all three record kinds, getClassInfo2, getClassInfo and
// getClassInfoUnicode, against the same expected record.
void expectRecord(IPluginFactory* factory, int32 index, const PClassInfo2& expected)
{
    // Failures inside are tagged with the class name, since both classes run through this code.
    SCOPED_TRACE(expected.name);
    // The query adds a reference that the smart pointer drops when it leaves scope, so the
    // caller's count is unchanged afterwards.
    FUnknownPtr<IPluginFactory3> factory3(factory);
    ASSERT_TRUE(factory3);
    PClassInfo2 info;
    ASSERT_EQ(factory3->getClassInfo2(index, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, expected.cid, sizeof(TUID)), 0);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, expected.category);
    EXPECT_STREQ(info.name, expected.name);
    EXPECT_EQ(info.classFlags, expected.classFlags);
    EXPECT_STREQ(info.subCategories, expected.subCategories);
    EXPECT_STREQ(info.vendor, "");
    EXPECT_STREQ(info.version, "1.2.0.0");
    EXPECT_STREQ(info.sdkVersion, kVstVersionString);
    // Zero-filled up to each field's width.
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof(info)), 0);

    PClassInfo basic;
    ASSERT_EQ(factory->getClassInfo(index, &basic), kResultOk);
    EXPECT_EQ(std::memcmp(basic.cid, expected.cid, sizeof(TUID)), 0);
    EXPECT_STREQ(basic.name, expected.name);
    EXPECT_STREQ(basic.category, expected.category);

    PClassInfoW unicode;
    ASSERT_EQ(factory3->getClassInfoUnicode(index, &unicode), kResultOk);
    EXPECT_EQ(std::memcmp(unicode.cid, expected.cid, sizeof(TUID)), 0);
    EXPECT_EQ(wide(unicode.name), wide(expected.name));
    EXPECT_EQ(wide(unicode.version), u"1.2.0.0");
    EXPECT_EQ(wide(unicode.sdkVersion), wide(kVstVersionString));
    EXPECT_EQ(wide(unicode.vendor), u"");
    // subCategories stays 8-bit in the Unicode record, hence STREQ rather than a UTF-16
    // comparison.
    EXPECT_STREQ(unicode.subCategories, expected.subCategories);
}

TEST(FenrowFactory, FirstCallHasOneReferenceAndListsBothClasses)
{
    Module module;
    IPluginFactory* factory = module.factory();
    ASSERT_NE(factory, nullptr);
    // addRef returning 2 shows the first call handed out exactly one reference; release takes it
    // back to 1.
    EXPECT_EQ(factory->addRef(), 2u);
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(factory->countClasses(), 2);

    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "FENROW VST");
    EXPECT_STREQ(info.vendor, Karsel::kVendorName);
    // rfind with position 0 can only match at the start, so equality with 0 is a prefix test.
    EXPECT_EQ(std::string(info.url).rfind("https://", 0), 0u) << info.url;
    const std::string email = info.email;
    EXPECT_EQ(email.rfind("mailto:", 0), 0u) << email;
    EXPECT_NE(email.find('@'), std::string::npos) << email;
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

    // Index 0 is the processor, marked distributable, and index 1 the controller, with no flags or
    // subcategories.
    expectRecord(factory, 0,
                 expectedRecord(Karsel::kProcessorUID, "Audio Module Class", "FenrowCompressor",
                                Vst::kDistributable, "Fx|Dynamics"));
    expectRecord(factory, 1,
                 expectedRecord(Karsel::kControllerUID, "Component Controller Class",
                                "FenrowCompressorController", 0, ""));
    PClassInfo2 beyond;
    FUnknownPtr<IPluginFactory2> factory2(factory);
    // Index 2 is one past the last class; only a result other than kResultOk is required.
    EXPECT_NE(factory2->getClassInfo2(2, &beyond), kResultOk);
    // Dropping the view's reference first is what lets the next release return 0.
    factory2 = nullptr;
    EXPECT_EQ(factory->release(), 0u);
}

TEST(FenrowFactory, SamePointerWhileAliveAndAFreshIdenticalOneAfterwards)
{
    Module module;
    IPluginFactory* first = module.factory();
    IPluginFactory* second = module.factory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Records from the first factory, kept to compare with those of the one built after it is
    // destroyed.
    PClassInfo2 before[2];
    FUnknownPtr<IPluginFactory2> firstView(first);
    for (int32 i = 0; i < 2; ++i)
        ASSERT_EQ(firstView->getClassInfo2(i, &before[i]), kResultOk);
    firstView = nullptr;
    // Two references, so two releases destroy it.
    EXPECT_EQ(first->release(), 1u);
    // At 0 the factory is gone, so the next factory() call must build a new one.
    EXPECT_EQ(second->release(), 0u);

    IPluginFactory* fresh = module.factory();
    ASSERT_NE(fresh, nullptr);
    // 2 after addRef means the fresh factory started at 1; the release below restores that.
    EXPECT_EQ(fresh->addRef(), 2u) << "a fresh factory starts with one reference";
    fresh->release();
    ASSERT_EQ(fresh->countClasses(), 2);
    FUnknownPtr<IPluginFactory2> freshView(fresh);
    for (int32 i = 0; i < 2; ++i)
    {
        PClassInfo2 after;
        ASSERT_EQ(freshView->getClassInfo2(i, &after), kResultOk);
        // Byte-for-byte equal, padding included, so rebuilding registers the same records.
        EXPECT_EQ(std::memcmp(&after, &before[i], sizeof(after)), 0) << i;
    }
    freshView = nullptr;
    EXPECT_EQ(fresh->release(), 0u);
}

TEST(FenrowFactory, CreatesIndependentComponentsAndPairsThemByControllerClass)
{
    Module module;
    // owned adopts the reference factory() handed out without adding one, so the IPtr releases it
    // at the end of the test.
    IPtr<IPluginFactory> factory = owned(module.factory());

    struct Case
    {
        // References bind to the class and interface IDs, which outlive the array.
        const FUID& cid;
        const FUID& iid;
    };
    const Case creatable[] = {
        {Karsel::kProcessorUID, Vst::IComponent::iid},
        {Karsel::kProcessorUID, Vst::IAudioProcessor::iid},
        {Karsel::kControllerUID, Vst::IEditController::iid},
    };
    FUnknown* made[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        void* obj = nullptr;
        ASSERT_EQ(factory->createInstance(creatable[i].cid, creatable[i].iid, &obj), kResultOk)
            << i;
        ASSERT_NE(obj, nullptr) << i;
        // Each requested interface derives from FUnknown, so the result is kept as FUnknown* for
        // the final releases.
        made[i] = static_cast<FUnknown*>(obj);
    }
    // Two distinct processors.
    FUnknownPtr<Vst::IComponent> a(made[0]);
    FUnknownPtr<Vst::IComponent> b(made[1]);
    ASSERT_TRUE(a && b);
    // Same class, two createInstance calls: separate objects.
    EXPECT_NE(a.get(), b.get());

    // The processor names the controller entry's class ID, byte for byte.
    TUID controllerId = {};
    ASSERT_EQ(a->getControllerClassId(controllerId), kResultOk);
    PClassInfo controllerEntry;
    ASSERT_EQ(factory->getClassInfo(1, &controllerEntry), kResultOk);
    // The processor's controller ID must equal the cid of entry 1 byte for byte, which is how a
    // host pairs the two.
    EXPECT_EQ(std::memcmp(controllerId, controllerEntry.cid, sizeof(TUID)), 0);
    FUnknownPtr<Vst::IEditController> controller(made[2]);
    EXPECT_TRUE(controller);

    // Clearing the smart pointers first drops their query references, so each release below
    // returns 0 only if the creation reference was the last one.
    a = nullptr;
    b = nullptr;
    controller = nullptr;
    for (FUnknown* object : made)
        EXPECT_EQ(object->release(), 0u);

    const TUID unknown = INLINE_UID(0x12345678, 0, 0, 0x9ABCDEF0);
    // obj starts non-null so the test sees the factory write null on refusal.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(unknown, Vst::IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // A class asked for an interface it does not have.
    obj = reinterpret_cast<void*>(1);
    // The controller class exists but does not answer IAudioProcessor.
    EXPECT_EQ(factory->createInstance(Karsel::kControllerUID, Vst::IAudioProcessor::iid, &obj),
              kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST(FenrowModuleEntry, InitDllCountsAndExitDllRefusesBelowZero)
{
    Module module;
    auto initDll = module.symbol<VoidBoolFunc>("InitDll");
    auto exitDll = module.symbol<VoidBoolFunc>("ExitDll");

    // Two entries need two exits; the third exit would take the count below zero and is refused.
    EXPECT_TRUE(initDll());
    EXPECT_TRUE(initDll());
    EXPECT_TRUE(exitDll());
    EXPECT_TRUE(exitDll());
    EXPECT_FALSE(exitDll());
    // And the module can be entered and left again.
    EXPECT_TRUE(initDll());
    // A factory taken while entered is released fully before leaving.
    IPluginFactory* factory = module.factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->release(), 0u);
    EXPECT_TRUE(exitDll());
    // After the re-entry's exit the count is back at zero, so another exit is refused again.
    EXPECT_FALSE(exitDll());
}

#if !defined(_WIN32)
// Linux hosts enter through ModuleEntry; it counts with InitDll.
TEST(FenrowModuleEntry, InitDllAndModuleEntryShareOneCounter)
{
    Module module;
    auto moduleEntry = module.symbol<EntryFunc>("ModuleEntry");
    auto moduleExit = module.symbol<VoidBoolFunc>("ModuleExit");
    auto initDll = module.symbol<VoidBoolFunc>("InitDll");
    auto exitDll = module.symbol<VoidBoolFunc>("ExitDll");

    // Counts after each call: 1, 2, 1, 0, so entering by one pair and leaving by the other
    // balances.
    EXPECT_TRUE(moduleEntry(module.handle));
    EXPECT_TRUE(initDll());
    EXPECT_TRUE(moduleExit());
    EXPECT_TRUE(exitDll());
    // Below zero: refused, by either pair.
    EXPECT_FALSE(exitDll());
    EXPECT_FALSE(moduleExit());
    // Re-entered by ModuleEntry, left by ExitDll.
    EXPECT_TRUE(moduleEntry(module.handle));
    EXPECT_TRUE(exitDll());
}
#endif

} // namespace
