// A module built like the plug-in, on the same factory and module entry, with
// classes that exercise the factory's edge cases and probes that let the
// tests watch the initialisers.
#include <stdexcept>
#include <string>

#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "public.sdk/source/main/moduleinit.h"
#include "public.sdk/source/main/pluginfactory.h"

using namespace Steinberg;

namespace
{

// Shared by the initialiser and terminator lambdas and read by fenrowTestEvents; declared before
// them, so within this file it is constructed before and destroyed after them.
std::string events;

// The priorities are 10, 15 and 20; the tests expect the call order early, throwing, late, with
// the throw not stopping the rest, which leaves "init-early;init-late;".
ModuleInitializer lateInit([] { events += "init-late;"; }, 20);
ModuleInitializer earlyInit([] { events += "init-early;"; }, 10);
ModuleInitializer throwingInit([] { throw std::runtime_error("init"); }, 15);
ModuleTerminator terminator([] { events += "exit;"; });

// Answers FUnknown and IPluginBase only.
class TestObject final : public IPluginBase
{
public:
    tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
    tresult PLUGIN_API terminate() override { return kResultOk; }

    // On a match it adds a reference for the caller; otherwise it nulls obj so the caller never
    // keeps a stale pointer.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, IPluginBase::iid))
        {
            addRef();
            *obj = static_cast<IPluginBase*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refCount; }
    // Counts each deletion in liveObjectsDestroyed before delete this, so the tests can see when
    // the last reference went.
    uint32 PLUGIN_API release() override
    {
        const uint32 remaining = --refCount;
        if (remaining == 0)
        {
            ++liveObjectsDestroyed;
            delete this;
        }
        return remaining;
    }

    static int liveObjectsDestroyed;

private:
    // Starts at 1: that reference belongs to whoever makeObject returns the object to.
    uint32 refCount = 1;
};
int TestObject::liveObjectsDestroyed = 0;

void* lastContext = nullptr;

// Records the context it was called with, so a test can compare it with &contextTag.
FUnknown* makeObject(void* context)
{
    lastContext = context;
    return static_cast<IPluginBase*>(new TestObject);
}
FUnknown* makeNothing(void*)
{
    return nullptr;
}
FUnknown* makeThrow(void*)
{
    throw std::bad_alloc();
}

// Only its address is used, as the registration context; the value is never read.
int contextTag = 42;

} // namespace

extern "C"
{

    SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
    {
        // Later calls reuse the existing factory and give the caller one more reference;
        // fenrowTestFactoryAlive reports whether gPluginFactory is set.
        if (gPluginFactory != nullptr)
        {
            gPluginFactory->addRef();
            return gPluginFactory;
        }
        static const PFactoryInfo info("Test Vendor", "https://test.example",
                                       "mailto:t@test.example", PFactoryInfo::kUnicode);
        gPluginFactory = new CPluginFactory(info);
        static const TUID objectId = INLINE_UID(1, 2, 3, 4);
        static const TUID nothingId = INLINE_UID(5, 6, 7, 8);
        static const TUID throwerId = INLINE_UID(9, 10, 11, 12);
        static const PClassInfo2 object(objectId, PClassInfo::kManyInstances, "Service",
                                        "T\xC3\xABst \xF0\x9F\x8E\x9B bad\xFF", 1, "Fx", nullptr,
                                        "1.0", "VST 3");
        // The three registrations use the 8-bit version-2, 8-bit version-1 and Unicode record
        // types, at indexes 0, 1 and 2.
        gPluginFactory->registerClass(&object, makeObject, &contextTag);
        static const PClassInfo nothing(nothingId, 1, "Service", "Nothing");
        gPluginFactory->registerClass(&nothing, makeNothing);
        static const PClassInfoW thrower(throwerId, 1, "Service", STR16("Thrower"), 0, "",
                                         nullptr, STR16("2.0"), STR16("VST 3"));
        gPluginFactory->registerClass(&thrower, makeThrow);
        return gPluginFactory;
    }

    SMTG_EXPORT_SYMBOL const char* fenrowTestEvents()
    {
        return events.c_str();
    }
    SMTG_EXPORT_SYMBOL void fenrowTestClearEvents()
    {
        events.clear();
    }
    SMTG_EXPORT_SYMBOL void* fenrowTestModuleHandle()
    {
        return getPlatformModuleHandle();
    }
    SMTG_EXPORT_SYMBOL const char* fenrowTestModulePath()
    {
        // Static so the returned pointer stays valid after the call; each call rewrites it with
        // the current path.
        static std::string path;
        path = getPlatformModulePath();
        return path.c_str();
    }
    SMTG_EXPORT_SYMBOL int fenrowTestObjectsDestroyed()
    {
        return TestObject::liveObjectsDestroyed;
    }
    SMTG_EXPORT_SYMBOL void* fenrowTestLastContext()
    {
        return lastContext;
    }
    SMTG_EXPORT_SYMBOL void* fenrowTestContextTag()
    {
        return &contextTag;
    }
    SMTG_EXPORT_SYMBOL bool fenrowTestFactoryAlive()
    {
        return gPluginFactory != nullptr;
    }

} // extern "C"
