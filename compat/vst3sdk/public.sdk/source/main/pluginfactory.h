// The plug-in factory a module hands out from GetPluginFactory: holds the
// factory information and the registered classes and makes their instances.
#pragma once

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg
{

class CPluginFactory : public IPluginFactory3
{
public:
    // Starts with one reference, which belongs to the caller.
    CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    // Register a class with its create function and the context passed to
    // it; the texts are copied. False when the class table cannot grow or
    // info/createFunc is null.
    bool registerClass(const PClassInfo* info, FUnknown* (*createFunc)(void*),
                       void* context = nullptr);
    bool registerClass(const PClassInfo2* info, FUnknown* (*createFunc)(void*),
                       void* context = nullptr);
    bool registerClass(const PClassInfoW* info, FUnknown* (*createFunc)(void*),
                       void* context = nullptr);

    bool isClassRegistered(const FUID& cid);
    void removeAllClasses();

    // IPluginFactory
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString _iid, void** obj) override;

    // IPluginFactory2
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;

    // IPluginFactory3
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult PLUGIN_API setHostContext(FUnknown* context) override;

    // FUnknown
    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

protected:
    struct PClassEntry
    {
        PClassInfo2 info8;
        PClassInfoW info16;
        FUnknown* (*createFunc)(void*) = nullptr;
        void* context = nullptr;
        bool isUnicode = false;
    };

    bool addEntry(PClassEntry&& entry);
    const PClassEntry* entryAt(int32 index) const;

    PFactoryInfo factoryInfo;
    std::vector<PClassEntry> classes;
    std::atomic<uint32> refCount{1};
};

// The module's live factory, null while there is none. It holds no reference
// of its own; the factory clears it when its last reference goes.
extern CPluginFactory* gPluginFactory;

} // namespace Steinberg
