/*
 * Implements the host context handed to components. getName writes a fixed name, createInstance
 * makes the SDK's host message and attribute-list objects, and the atomic reference count deletes
 * the object when it reaches zero. Each object returned by queryInterface or createInstance
 * carries a reference that the caller must release.
 */
#include "hostapplication.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace FenrowHost {

using namespace Steinberg;

tresult PLUGIN_API HostApplication::getName(Vst::String128 name)
{
    if (name == nullptr)
        return kInvalidArgument;
    UString(name, 128).assign(USTRING("Fenrow Host"));
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID cid, TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    const FUID classID = FUID::fromTUID(cid);
    const FUID interfaceID = FUID::fromTUID(iid);
    // Both IDs must name the same interface; asking for IMessage with any other interface ID
    // answers kResultFalse and leaves obj null.
    if (classID == Vst::IMessage::iid && interfaceID == Vst::IMessage::iid)
    {
        *obj = new Vst::HostMessage;
        return kResultOk;
    }
    if (classID == Vst::IAttributeList::iid && interfaceID == Vst::IAttributeList::iid)
    {
        *obj = new Vst::HostAttributeList;
        return kResultOk;
    }
    return kResultFalse;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid))
    {
        addRef();
        *obj = static_cast<Vst::IHostApplication*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API HostApplication::addRef() { return ++refCount; }

uint32 PLUGIN_API HostApplication::release()
{
    // The decremented value is read once, so the test and the return never touch the member after
    // delete.
    const uint32 remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace FenrowHost
