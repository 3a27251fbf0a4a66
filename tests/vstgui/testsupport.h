// Helpers for the GUI library tests: a frame on an off-screen window and
// views that record what reaches them.
#pragma once

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace FenrowTest
{

using namespace VSTGUI;

/** A frame opened on an off-screen window; closes the frame when done. */
struct OffscreenFrame
{
    explicit OffscreenFrame(const CRect& size, VSTGUIEditorInterface* editor = nullptr)
        : window(makeOwned<OffscreenWindow>()), frame(new CFrame(size, editor))
    {
        frame->open(window);
    }
    ~OffscreenFrame()
    {
        if (frame)
            frame->close();
    }
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    SharedPointer<OffscreenWindow> window;
    CFrame* frame;
};

/** One legacy call as a view saw it. */
struct MouseCall
{
    std::string what;
    CPoint where;
    int32_t buttons;
};

/** A control that records the legacy mouse calls and keys it gets and
 *  answers them as told. */
class RecordingControl : public CControl
{
public:
    explicit RecordingControl(const CRect& size, IControlListener* listener = nullptr)
        : CControl(size, listener, 0)
    {
    }
    void draw(CDrawContext*) override { setDirty(false); }
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        calls.push_back({"down", where, buttons()});
        return downResult;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        calls.push_back({"moved", where, buttons()});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override
    {
        calls.push_back({"up", where, buttons()});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseCancel() override
    {
        calls.push_back({"cancel", {}, 0});
        return kMouseEventHandled;
    }
    void onKeyboardEvent(KeyboardEvent& event) override
    {
        keys.push_back(event.virt);
        if (consumeKeys)
            event.consumed = true;
    }
    CLASS_METHODS(RecordingControl, CControl)

    std::vector<MouseCall> calls;
    std::vector<VirtualKey> keys;
    CMouseEventResult downResult{kMouseEventHandled};
    bool consumeKeys{true};
};

/** A container that records keys reaching it. */
class KeyRecordingContainer : public CViewContainer
{
public:
    using CViewContainer::CViewContainer;
    void onKeyboardEvent(KeyboardEvent& event) override
    {
        keys.push_back(event.virt);
        if (consumeKeys)
            event.consumed = true;
    }
    std::vector<VirtualKey> keys;
    bool consumeKeys{false};
};

inline MouseDownEvent mouseDown(CPoint where, MouseButton button, uint32_t clickCount = 1,
                                Modifiers mods = {})
{
    MouseDownEvent e(where, button);
    e.clickCount = clickCount;
    e.modifiers = mods;
    return e;
}

/** Each channel within tolerance: rendered pixels go through blending and
 *  rounding. */
inline ::testing::AssertionResult colorNear(const CColor& actual, const CColor& expected,
                                            int tolerance = 2)
{
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.red, expected.red) && near(actual.green, expected.green) &&
        near(actual.blue, expected.blue) && near(actual.alpha, expected.alpha))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(actual.red) << "," << int(actual.green) << "," << int(actual.blue)
           << "," << int(actual.alpha) << ") expected (" << int(expected.red) << ","
           << int(expected.green) << "," << int(expected.blue) << "," << int(expected.alpha) << ")";
}

inline Modifiers modifiers(std::initializer_list<ModifierKey> keys)
{
    Modifiers m;
    for (auto k : keys)
        m.add(k);
    return m;
}

} // namespace FenrowTest
