// A frame for the tests of the GUI library's system windows: a coloured
// background, a probe view that writes down every event it gets (as the
// legacy methods and the event methods get them) and a coloured container,
// at places the tests know.
#pragma once

#include <cstring>
#include <vector>

#include "testplugview.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/events.h"

namespace FenrowTest
{

constexpr int kProbeFrameWidth = 240;
constexpr int kProbeFrameHeight = 160;
const VSTGUI::CColor kProbeFrameBackground(40, 90, 200, 255);
constexpr uint32_t kProbeFrameBackgroundPixel = 0x285ac8;
const VSTGUI::CRect kProbeRect(100, 40, 200, 120);
const VSTGUI::CRect kProbeInnerRect(10, 120, 60, 150);
const VSTGUI::CColor kProbeInnerColour(200, 30, 60, 255);
constexpr uint32_t kProbeInnerPixel = 0xc81e3c;

// What the probe view was told, in order.
struct Seen
{
    std::vector<int32_t> legacyDowns; // CButtonState values
    std::vector<uint32_t> clickCounts;
    std::vector<int32_t> moveButtons; // CButtonState values of moves
    std::vector<VSTGUI::CPoint> movePositions;
    int ups = 0;
    int cancels = 0;
    std::vector<VSTGUI::CPoint> wheelDeltas;
    std::vector<VSTGUI::Modifiers> wheelModifiers;
    std::vector<VSTGUI::KeyboardEvent> keys; // presses
    int keyUps = 0;
    int draws = 0;
};

class ProbeView : public VSTGUI::CView
{
public:
    ProbeView(const VSTGUI::CRect& r, Seen& seen) : CView(r), seen(seen) { setWantsFocus(true); }

    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override
    {
        seen.clickCounts.push_back(event.clickCount);
        CView::onMouseDownEvent(event);
    }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint&,
                                          const VSTGUI::CButtonState& buttons) override
    {
        seen.legacyDowns.push_back(buttons());
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        ++seen.ups;
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override
    {
        seen.moveButtons.push_back(buttons());
        seen.movePositions.push_back(where);
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseCancel() override
    {
        ++seen.cancels;
        return VSTGUI::kMouseEventHandled;
    }
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override
    {
        seen.wheelDeltas.emplace_back(event.deltaX, event.deltaY);
        seen.wheelModifiers.push_back(event.modifiers);
        event.consumed = true;
    }
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override
    {
        event.consumed = true;
        if (event.type != VSTGUI::EventType::KeyDown)
        {
            ++seen.keyUps;
            return;
        }
        VSTGUI::KeyboardEvent copy(event.type);
        copy.character = event.character;
        copy.virt = event.virt;
        copy.modifiers = event.modifiers;
        seen.keys.push_back(std::move(copy));
    }
    void draw(VSTGUI::CDrawContext* context) override
    {
        ++seen.draws;
        CView::draw(context);
    }

private:
    Seen& seen;
};

// The frame, not open yet; the caller owns its one reference.
inline VSTGUI::CFrame* makeProbeFrame(Seen& seen)
{
    using namespace VSTGUI;
    auto* frame = new CFrame(CRect(0, 0, kProbeFrameWidth, kProbeFrameHeight), nullptr);
    frame->setBackgroundColor(kProbeFrameBackground);
    frame->addView(new ProbeView(kProbeRect, seen));
    auto* inner = new CViewContainer(kProbeInnerRect);
    inner->setBackgroundColor(kProbeInnerColour);
    frame->addView(inner);
    return frame;
}

// A plug-in view made of the probe frame in a system window of the GUI
// library, the way the VST3 binding opens one.
template <typename Window> class ProbeFrameView : public TestPlugView
{
public:
    ProbeFrameView(Steinberg::FIDString platformType, VSTGUI::PlatformType parentType)
        : TestPlugView(kProbeFrameWidth, kProbeFrameHeight), platformType(platformType),
          parentType(parentType)
    {
    }

    Seen seen;
    VSTGUI::CFrame* frame = nullptr;
    VSTGUI::SharedPointer<Window> window;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override
    {
        return std::strcmp(type, platformType) == 0 ? Steinberg::kResultTrue
                                                    : Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString) override
    {
        window = makeWindow();
        if (!window)
            return Steinberg::kResultFalse;
        frame = makeProbeFrame(seen);
        if (!frame->open(window, parent, parentType))
        {
            frame->forget();
            frame = nullptr;
            window = nullptr;
            return Steinberg::kResultFalse;
        }
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API removed() override
    {
        if (frame)
            frame->close();
        frame = nullptr;
        window = nullptr;
        return Steinberg::kResultTrue;
    }

protected:
    // The system window the frame opens in; null when there can be none.
    virtual VSTGUI::SharedPointer<Window> makeWindow() = 0;

private:
    Steinberg::FIDString platformType;
    VSTGUI::PlatformType parentType;
};

} // namespace FenrowTest
