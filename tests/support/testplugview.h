// A plug-in view for the tests of hosts and windows: answers IPlugView with
// plain defaults (a fixed size, no resizing, keys and wheel left to the
// host) and counts its references; a test overrides what it looks at, such
// as attaching and the platform types it takes.
#pragma once

#include <atomic>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace FenrowTest
{

// The reference count starts at one, so the creator holds the first reference, and the release
// that brings it to zero deletes the view. Every IPlugView call answers with the fixed defaults
// below unless a subclass overrides it.
class TestPlugView : public Steinberg::IPlugView
{
public:
    // width and height are reported by getSize and are protected, so subclasses can read them.
    TestPlugView(int width, int height) : width(width), height(height) {}
    virtual ~TestPlugView() = default;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API attached(void*, Steinberg::FIDString) override
    {
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API removed() override { return Steinberg::kResultTrue; }
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16,
                                            Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16,
                                          Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    // size must point to a ViewRect, which is written without a check, always as 0, 0, width,
    // height.
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override
    {
        *size = Steinberg::ViewRect(0, 0, width, height);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect*) override
    {
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override
    {
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override
    {
        // The host's frame is kept for subclasses in plugFrame; a later call replaces it, and null
        // clears it.
        plugFrame = frame;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) override
    {
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        // Each QUERY_INTERFACE line returns at once when iid matches, handing out this object as
        // IPlugView for both FUnknown and IPlugView; any other iid leaves obj null.
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::IPlugView)
        QUERY_INTERFACE(iid, obj, Steinberg::IPlugView::iid, Steinberg::IPlugView)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Returns the count after the increment.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        // The decremented count is kept in a local because no member may be read after delete
        // this.
        const Steinberg::uint32 r = --refs;
        if (r == 0)
            delete this;
        return r;
    }

protected:
    int width;
    int height;
    Steinberg::IPtr<Steinberg::IPlugFrame> plugFrame;

private:
    // Being atomic, the count loses no change when addRef and release run on different threads.
    std::atomic<Steinberg::uint32> refs{1};
};

} // namespace FenrowTest
