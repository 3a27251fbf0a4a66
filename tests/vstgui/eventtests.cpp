// Event dispatch: legacy button states, routing by position, mouse
// observers, focus and keys, dirty regions, zoom.
#include "testsupport.h"
#include "vstgui/lib/controls/cknob.h"
#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace FenrowTest;

namespace
{

// Records every mouse event type and every view entered or left. Setting consume marks each event
// consumed, which lets tests see whether views still receive it.
struct Observer : IMouseObserver
{
    void onMouseEntered(CView* view, CFrame*) override { entered.push_back(view); }
    void onMouseExited(CView* view, CFrame*) override { exited.push_back(view); }
    void onMouseEvent(MouseEvent& event, CFrame*) override
    {
        seen.push_back(event.type);
        if (consume)
            event.consumed = true;
    }
    std::vector<EventType> seen;
    std::vector<CView*> entered;
    std::vector<CView*> exited;
    bool consume{false};
};

// Consumes F1 only and lets every other key go on along the focus path.
struct KeyHook : IKeyboardHook
{
    void onKeyboardEvent(KeyboardEvent& event, CFrame*) override
    {
        if (event.virt == VirtualKey::F1)
            event.consumed = true;
    }
};

// Builds a key-down event with the given key and modifiers; its other fields keep their
// constructed values.
KeyboardEvent keyDown(VirtualKey key, Modifiers mods = {})
{
    KeyboardEvent e(EventType::KeyDown);
    e.virt = key;
    e.modifiers = mods;
    return e;
}

} // namespace

TEST(EventDispatchTest, ButtonStateCombinesButtonsModifiersAndDoubleClick)
{
    struct Case
    {
        MouseButton button;
        uint32_t clickCount;
        std::initializer_list<ModifierKey> mods;
        int32_t expected;
    };
    // Each case pairs a press with the legacy value expected from buttonStateFromMouseEvent. A
    // click count of 2 or 3 adds kDoubleClick, and ModifierKey::Super maps to kApple.
    const Case cases[] = {
        {MouseButton::Left, 1, {}, kLButton},
        {MouseButton::Left, 2, {}, kLButton | kDoubleClick},
        {MouseButton::Right, 1, {ModifierKey::Shift}, kRButton | kShift},
        {MouseButton::Middle,
         1,
         {ModifierKey::Control, ModifierKey::Alt},
         kMButton | kControl | kAlt},
        {MouseButton::Fourth, 1, {}, kButton4},
        {MouseButton::Fifth, 3, {ModifierKey::Super}, kButton5 | kDoubleClick | kApple},
    };
    for (const auto& c : cases)
    {
        auto e = mouseDown({1, 1}, c.button, c.clickCount, modifiers(c.mods));
        EXPECT_EQ(buttonStateFromMouseEvent(e)(), c.expected);
        // the event's own button state holds the buttons only
        EXPECT_TRUE(e.buttonState.is(c.button));
    }
    // Pins the legacy bit values. 0x30e is 2 + 4 + 8 for left, middle and right, plus 0x300, which
    // kButton4 and kButton5 share between them.
    EXPECT_EQ(kLButton, 2);
    EXPECT_EQ(kMButton, 4);
    EXPECT_EQ(kRButton, 8);
    EXPECT_EQ(kControl, 0x20);
    EXPECT_EQ(kDoubleClick, 0x400);
    EXPECT_EQ(kButton4 | kButton5 | kLButton | kMButton | kRButton, 0x30e);
    // left or right "button" means that button alone; modifiers do not matter
    EXPECT_TRUE(CButtonState(kLButton | kShift | kDoubleClick).isLeftButton());
    // Left and right held together do not count as the left button.
    EXPECT_FALSE(CButtonState(kLButton | kRButton).isLeftButton());
    EXPECT_TRUE(CButtonState(kRButton | kAlt).isRightButton());
    // getModifierState drops the button and double-click bits and leaves kShift.
    EXPECT_EQ(CButtonState(kLButton | kShift | kDoubleClick).getModifierState(), kShift);
}

TEST(EventDispatchTest, PressMoveReleaseReachTheLegacyHandlersInParentCoordinates)
{
    // The container starts at 20,10 and the control sits at 5,5 inside it, so in the window the
    // control spans 25..65 by 15..55.
    OffscreenFrame f(CRect(0, 0, 200, 100));
    auto container = new CViewContainer(CRect(20, 10, 120, 90));
    auto control = new RecordingControl(CRect(5, 5, 45, 45));
    container->addView(control);
    f.frame->addView(container);

    // Window point 30,20 minus the container's origin 20,10 gives 10,10, which the first recorded
    // call expects.
    auto down = mouseDown({30, 20}, MouseButton::Left, 2, modifiers({ModifierKey::Shift}));
    EXPECT_TRUE(f.window->sendEvent(down));
    // moves and the release go to the pressed view, also outside it
    MouseMoveEvent move(CPoint(150, 80), MouseButton::Left);
    EXPECT_TRUE(f.window->sendEvent(move));
    MouseUpEvent up(CPoint(151, 81), MouseButton::Left);
    EXPECT_TRUE(f.window->sendEvent(up));
    // with no press under way a move reaches nobody
    MouseMoveEvent hover(CPoint(30, 20));
    EXPECT_FALSE(f.window->sendEvent(hover));

    ASSERT_EQ(control->calls.size(), 3u);
    EXPECT_EQ(control->calls[0].what, "down");
    EXPECT_EQ(control->calls[0].where, CPoint(10, 10));
    EXPECT_EQ(control->calls[0].buttons, kLButton | kShift | kDoubleClick);
    EXPECT_EQ(control->calls[1].what, "moved");
    // The move to 150,80 arrives as 130,70 through the same offset, even though it lies outside
    // the control. It carries the button alone, without the press's Shift or double click.
    EXPECT_EQ(control->calls[1].where, CPoint(130, 70));
    EXPECT_EQ(control->calls[1].buttons, kLButton);
    EXPECT_EQ(control->calls[2].what, "up");

    // a press outside every control is not consumed
    auto miss = mouseDown({190, 95}, MouseButton::Left);
    // Point 190,95 lies outside the container, so no view takes the press and sendEvent returns
    // false.
    EXPECT_FALSE(f.window->sendEvent(miss));
}

TEST(EventDispatchTest, UnhandledPressFallsThroughAndCancelEndsTheDrag)
{
    OffscreenFrame f(CRect(0, 0, 100, 100));
    auto below = new RecordingControl(CRect(0, 0, 50, 50));
    auto above = new RecordingControl(CRect(0, 0, 50, 50));
    // The upper control declines the press, so the control beneath at the same spot gets it. Each
    // records exactly one call.
    above->downResult = kMouseEventNotHandled;
    f.frame->addView(below);
    f.frame->addView(above);
    auto down = mouseDown({10, 10}, MouseButton::Right);
    EXPECT_TRUE(f.window->sendEvent(down));
    ASSERT_EQ(above->calls.size(), 1u);
    ASSERT_EQ(below->calls.size(), 1u);
    EXPECT_EQ(below->calls[0].buttons, kRButton);
    MouseCancelEvent cancel;
    // Cancel goes to the control that accepted the press and ends the drag, which leaves the later
    // release with no target.
    EXPECT_TRUE(f.window->sendEvent(cancel));
    ASSERT_EQ(below->calls.size(), 2u);
    EXPECT_EQ(below->calls[1].what, "cancel");
    // after the cancel, a release reaches nobody
    MouseUpEvent up(CPoint(10, 10), MouseButton::Right);
    EXPECT_FALSE(f.window->sendEvent(up));
}

TEST(EventDispatchTest, MouseObserversComeFirstAndMayConsume)
{
    OffscreenFrame f(CRect(0, 0, 100, 100));
    auto control = new RecordingControl(CRect(0, 0, 50, 50));
    f.frame->addView(control);
    Observer observer;
    // A registered observer sees each mouse event before the views do.
    f.frame->registerMouseObserver(&observer);

    auto down = mouseDown({10, 10}, MouseButton::Left);
    f.window->sendEvent(down);
    MouseUpEvent up(CPoint(10, 10), MouseButton::Left);
    f.window->sendEvent(up);
    EXPECT_EQ(control->calls.size(), 2u);
    EXPECT_EQ(observer.seen, (std::vector<EventType>{EventType::MouseDown, EventType::MouseUp}));

    // Once the observer consumes events, the control records no new call, yet sendEvent still
    // reports the press as handled.
    observer.consume = true;
    auto consumedDown = mouseDown({10, 10}, MouseButton::Right, 1, modifiers({ModifierKey::Alt}));
    EXPECT_TRUE(f.window->sendEvent(consumedDown));
    EXPECT_EQ(control->calls.size(), 2u);
    // the observer still sees the right button alone, modifiers apart
    EXPECT_TRUE(consumedDown.buttonState.isRight());
    EXPECT_TRUE(consumedDown.modifiers.is(ModifierKey::Alt));

    // hovering reports entering and leaving views
    observer.consume = false;
    MouseMoveEvent into(CPoint(20, 20));
    f.window->sendEvent(into);
    MouseMoveEvent outOf(CPoint(80, 80));
    f.window->sendEvent(outOf);
    // Moving into the control and then out to 80,80 yields one enter and one exit, both naming the
    // control.
    EXPECT_EQ(observer.entered, std::vector<CView*>{control});
    EXPECT_EQ(observer.exited, std::vector<CView*>{control});
    // The observer was declared after f and is destroyed before it, so it is unregistered while it
    // still exists.
    f.frame->unregisterMouseObserver(&observer);
}

TEST(EventDispatchTest, DeferredWorkRunsAfterTheEvent)
{
    OffscreenFrame f(CRect(0, 0, 100, 100));
    std::vector<std::string> order;
    struct DeferringObserver : IMouseObserver
    {
        std::vector<std::string>* order;
        void onMouseEntered(CView*, CFrame*) override {}
        void onMouseExited(CView*, CFrame*) override {}
        void onMouseEvent(MouseEvent&, CFrame* frame) override
        {
            // Work queued here runs after this handler and the rest of dispatch, but before
            // sendEvent returns: observer, then deferred, then returned.
            frame->doAfterEventProcessing([this]() { order->push_back("deferred"); });
            order->push_back("observer");
        }
    } observer;
    observer.order = &order;
    f.frame->registerMouseObserver(&observer);
    auto down = mouseDown({10, 10}, MouseButton::Right);
    f.window->sendEvent(down);
    order.push_back("returned");
    EXPECT_EQ(order, (std::vector<std::string>{"observer", "deferred", "returned"}));
    f.frame->unregisterMouseObserver(&observer);
}

TEST(EventDispatchTest, ModifierClicksGoToTheListenerFirst)
{
    struct Listener : IControlListener
    {
        void valueChanged(CControl*) override {}
        int32_t controlModifierClicked(CControl*, CButtonState button) override
        {
            clicks.push_back(button());
            // A non-zero answer claims the click. Here that is any press with the right button, so
            // the control never sees one.
            return (button & kRButton) ? 1 : 0;
        }
        std::vector<int32_t> clicks;
    } listener;
    OffscreenFrame f(CRect(0, 0, 100, 100));
    auto control = new RecordingControl(CRect(0, 0, 50, 50), &listener);
    f.frame->addView(control);
    auto right = mouseDown({5, 5}, MouseButton::Right);
    EXPECT_TRUE(f.window->sendEvent(right));
    EXPECT_TRUE(control->calls.empty());
    auto shiftLeft = mouseDown({5, 5}, MouseButton::Left, 1, modifiers({ModifierKey::Shift}));
    EXPECT_TRUE(f.window->sendEvent(shiftLeft));
    // Shift+left reaches the listener first, which answers 0, so the control records the press as
    // well.
    EXPECT_EQ(control->calls.size(), 1u);
    EXPECT_EQ(listener.clicks, (std::vector<int32_t>{kRButton, kLButton | kShift}));
}

TEST(EventDispatchTest, ControlClickResetsBeforeTheControlSeesItUnlessTheCheckSaysNo)
{
    struct Listener : IControlListener
    {
        void valueChanged(CControl*) override { log.push_back("value"); }
        void controlBeginEdit(CControl*) override { log.push_back("begin"); }
        void controlEndEdit(CControl*) override { log.push_back("end"); }
        std::vector<std::string> log;
    } listener;
    OffscreenFrame f(CRect(0, 0, 100, 100));
    auto control = new RecordingControl(CRect(0, 0, 50, 50), &listener);
    // A default of 0.25 against a value of 0.9 makes a reset visible in the value.
    control->setDefaultValue(0.25f);
    control->setValue(0.9f);
    f.frame->addView(control);

    // the stock check: a left click with Control alone resets, and the
    // control never sees the press
    auto reset = mouseDown({5, 5}, MouseButton::Left, 2, modifiers({ModifierKey::Control}));
    EXPECT_TRUE(f.window->sendEvent(reset));
    // The reset marks the press so that its later moves and release are ignored.
    EXPECT_TRUE(reset.ignoreFollowUpMoveAndUpEvents());
    EXPECT_FLOAT_EQ(control->getValue(), 0.25f);
    // A reset runs as one full edit: begin, value change, end.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"begin", "value", "end"}));
    EXPECT_TRUE(control->calls.empty());
    // at the default already: consumed, with no gesture
    auto again = mouseDown({5, 5}, MouseButton::Left, 1, modifiers({ModifierKey::Control}));
    EXPECT_TRUE(f.window->sendEvent(again));
    EXPECT_EQ(listener.log.size(), 3u);
    EXPECT_TRUE(control->calls.empty());

    // other modifiers held too, or another button: the control gets the press
    control->setValue(0.9f);
    auto withShift = mouseDown({5, 5}, MouseButton::Left, 1,
                               modifiers({ModifierKey::Control, ModifierKey::Shift}));
    f.window->sendEvent(withShift);
    auto right = mouseDown({5, 5}, MouseButton::Right, 1, modifiers({ModifierKey::Control}));
    f.window->sendEvent(right);
    ASSERT_EQ(control->calls.size(), 2u);
    EXPECT_EQ(control->calls[0].buttons, kLButton | kControl | kShift);
    EXPECT_EQ(control->calls[1].buttons, kRButton | kControl);
    // Neither press reset the value.
    EXPECT_FLOAT_EQ(control->getValue(), 0.9f);

    // a check that answers false hands every press to the control
    const auto saved = CControl::CheckDefaultValueEventFunc;
    CControl::CheckDefaultValueEventFunc = [](CControl*, MouseDownEvent&) { return false; };
    auto click = mouseDown({5, 5}, MouseButton::Left, 1, modifiers({ModifierKey::Control}));
    EXPECT_TRUE(f.window->sendEvent(click));
    CControl::CheckDefaultValueEventFunc = saved;
    ASSERT_EQ(control->calls.size(), 3u);
    EXPECT_EQ(control->calls[2].buttons, kLButton | kControl);
    EXPECT_FLOAT_EQ(control->getValue(), 0.9f);
}

TEST(FocusTest, ClickTakesFocusAndKeysGoToFocusViewThenParents)
{
    OffscreenFrame f(CRect(0, 0, 200, 100));
    // Only first and second want focus. Clicking plain therefore leaves the focus where it was.
    auto outer = new KeyRecordingContainer(CRect(0, 0, 200, 100));
    auto first = new RecordingControl(CRect(10, 10, 50, 50));
    auto second = new RecordingControl(CRect(60, 10, 100, 50));
    auto plain = new RecordingControl(CRect(110, 10, 150, 50));
    first->setWantsFocus(true);
    second->setWantsFocus(true);
    outer->addView(first);
    outer->addView(second);
    outer->addView(plain);
    f.frame->addView(outer);
    KeyHook hook;
    // The hook sees keys before the focus view does.
    f.frame->registerKeyboardHook(&hook);

    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    // a key with no focus view is not consumed: it goes back to the host
    auto lonely = keyDown(VirtualKey::Up);
    EXPECT_FALSE(f.window->sendEvent(lonely));

    auto click = mouseDown({70, 20}, MouseButton::Left);
    f.window->sendEvent(click);
    EXPECT_EQ(f.frame->getFocusView(), second);
    auto clickPlain = mouseDown({120, 20}, MouseButton::Left);
    f.window->sendEvent(clickPlain);
    EXPECT_EQ(f.frame->getFocusView(), second);

    auto up = keyDown(VirtualKey::Up);
    EXPECT_TRUE(f.window->sendEvent(up));
    EXPECT_EQ(second->keys, std::vector<VirtualKey>{VirtualKey::Up});
    EXPECT_TRUE(outer->keys.empty());

    // unconsumed by the focus view: its parents get it, then it is reported back
    second->consumeKeys = false;
    auto left = keyDown(VirtualKey::Left);
    // The key is reported back as unconsumed: outer records it, and sendEvent returns false.
    EXPECT_FALSE(f.window->sendEvent(left));
    EXPECT_EQ(outer->keys, std::vector<VirtualKey>{VirtualKey::Left});
    outer->consumeKeys = true;
    auto right = keyDown(VirtualKey::Right);
    EXPECT_TRUE(f.window->sendEvent(right));

    // the keyboard hook sees keys first
    auto f1 = keyDown(VirtualKey::F1);
    // The hook consumes F1, so the last key second recorded is still Right.
    EXPECT_TRUE(f.window->sendEvent(f1));
    EXPECT_EQ(second->keys.back(), VirtualKey::Right);

    // Tab moves the focus between the views that want it
    outer->consumeKeys = false;
    first->consumeKeys = false;
    auto tab = keyDown(VirtualKey::Tab);
    // With no view consuming Tab, it moves the focus from second, the last view that wants it,
    // round to first; Shift+Tab moves it back.
    EXPECT_TRUE(f.window->sendEvent(tab));
    EXPECT_EQ(f.frame->getFocusView(), first);
    auto backTab = keyDown(VirtualKey::Tab, modifiers({ModifierKey::Shift}));
    EXPECT_TRUE(f.window->sendEvent(backTab));
    EXPECT_EQ(f.frame->getFocusView(), second);

    // removing the focus view clears the focus
    outer->removeView(second);
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    f.frame->unregisterKeyboardHook(&hook);
}

TEST(DirtyRegionTest, InvalidatedViewsAreCollectedInWindowPixels)
{
    OffscreenFrame f(CRect(0, 0, 200, 100));
    auto container = new CViewContainer(CRect(20, 10, 180, 90));
    auto control = new RecordingControl(CRect(5, 5, 45, 45));
    container->addView(control);
    f.frame->addView(container);
    f.window->renderAll();
    EXPECT_TRUE(f.window->getDirtyRects().empty());

    control->invalid();
    ASSERT_EQ(f.window->getDirtyRects().size(), 1u);
    // Worked: control 5..45 plus the container's offset 20,10 gives 25..65 by 15..55.
    EXPECT_EQ(f.window->getDirtyRects()[0], CRect(25, 15, 65, 55));
    // an overlapping part merges, a separate one stays apart
    container->invalidRect(CRect(40, 40, 60, 60));
    container->invalidRect(CRect(140, 60, 150, 70));
    ASSERT_EQ(f.window->getDirtyRects().size(), 2u);
    // Worked: 40..60 in the container is 60..80 by 50..70 in the window. It overlaps 25..65 by
    // 15..55, so the two merge into 25..80 by 15..70. The rect 140..150 becomes 160..170 by 70..80
    // and stays separate.
    EXPECT_EQ(f.window->getDirtyRects()[0], CRect(25, 15, 80, 70));
    // renderDirty returns true when it drew, then empties the list and clears the control's dirty
    // flag.
    EXPECT_TRUE(f.window->renderDirty());
    EXPECT_TRUE(f.window->getDirtyRects().empty());
    EXPECT_FALSE(control->isDirty());

    // setDirty asks for a redraw too; an invisible view asks for none
    control->setDirty(true);
    EXPECT_EQ(f.window->getDirtyRects().size(), 1u);
    f.window->renderDirty();
    // Once hidden, the control adds no rect on invalid().
    control->setVisible(false);
    f.window->renderDirty();
    control->invalid();
    EXPECT_TRUE(f.window->getDirtyRects().empty());

    // a container asks for its own area, the frame for the whole window
    container->invalid();
    ASSERT_EQ(f.window->getDirtyRects().size(), 1u);
    EXPECT_EQ(f.window->getDirtyRects()[0], CRect(20, 10, 180, 90));
    container->setBackgroundColor(kRedCColor);
    // The first dirty rect is still the container's own area after the background changes.
    EXPECT_EQ(f.window->getDirtyRects()[0], CRect(20, 10, 180, 90));
    f.window->renderDirty();

    // at zoom 0.5 the same view covers half the pixels
    control->setVisible(true);
    EXPECT_TRUE(f.frame->setZoom(0.5));
    // At zoom 0.5 the 200 x 100 frame takes a 100 x 50 window.
    EXPECT_EQ(f.window->getSize(), CRect(0, 0, 100, 50));
    f.window->renderDirty();
    control->invalid();
    ASSERT_EQ(f.window->getDirtyRects().size(), 1u);
    // Worked: the control's window rect 25..65 by 15..55, halved, is 12.5..32.5 by 7.5..27.5, with
    // the fractions kept.
    EXPECT_EQ(f.window->getDirtyRects()[0], CRect(12.5, 7.5, 32.5, 27.5));
    f.window->renderDirty();
    f.frame->invalid();
    ASSERT_EQ(f.window->getDirtyRects().size(), 1u);
    EXPECT_EQ(f.window->getDirtyRects()[0], CRect(0, 0, 100, 50));
}

TEST(ZoomTest, EventsInWindowPixelsReachViewsInTheirOwnUnits)
{
    OffscreenFrame f(CRect(0, 0, 200, 100));
    // At zoom 0.5, window point 60,30 becomes 120,60 in view units, inside the control's 100..140
    // by 50..90.
    auto control = new RecordingControl(CRect(100, 50, 140, 90));
    f.frame->addView(control);
    ASSERT_TRUE(f.frame->setZoom(0.5));
    EXPECT_EQ(f.frame->getViewSize(), CRect(0, 0, 100, 50));
    auto down = mouseDown({60, 30}, MouseButton::Left);
    EXPECT_TRUE(f.window->sendEvent(down));
    ASSERT_EQ(control->calls.size(), 1u);
    EXPECT_EQ(control->calls[0].where, CPoint(120, 60));
    // A zoom of 0 is refused, and the previous 0.5 stays.
    EXPECT_FALSE(f.frame->setZoom(0.));
    EXPECT_DOUBLE_EQ(f.frame->getZoom(), 0.5);
    ASSERT_TRUE(f.frame->setZoom(1.25));
    // 1.25 scales the 200 x 100 frame to 250 x 125.
    EXPECT_EQ(f.frame->getViewSize(), CRect(0, 0, 250, 125));
}

TEST(KnobTest, StockLinearKnobFollowsDragWheelAndKeys)
{
    struct Listener : IControlListener
    {
        void valueChanged(CControl*) override { ++changes; }
        void controlBeginEdit(CControl*) override { ++begins; }
        void controlEndEdit(CControl*) override { ++ends; }
        int changes{0}, begins{0}, ends{0};
    } listener;
    // kDefaultKnobMode is static and shared, so it is saved here and restored once the inner scope
    // has destroyed the frame.
    const auto savedMode = CFrame::kDefaultKnobMode;
    CFrame::kDefaultKnobMode = kLinearMode;
    {
        OffscreenFrame f(CRect(0, 0, 200, 200));
        auto knob = new CAnimKnob(CRect(50, 50, 90, 90), &listener, 3, nullptr);
        knob->setValue(0.2f);
        f.frame->addView(knob);
        auto down = mouseDown({60, 60}, MouseButton::Left);
        f.window->sendEvent(down);
        EXPECT_EQ(listener.begins, 1);
        // 200 pixels up span the whole range
        MouseMoveEvent move(CPoint(60, 10), MouseButton::Left);
        f.window->sendEvent(move);
        // Worked: from 60 up to 10 is 50 pixels, and 50/200 = 0.25, so 0.2 becomes 0.45.
        EXPECT_NEAR(knob->getValue(), 0.45f, 1e-5);
        MouseUpEvent up(CPoint(60, 10), MouseButton::Left);
        f.window->sendEvent(up);
        EXPECT_EQ(listener.ends, 1);
        EXPECT_GT(listener.changes, 0);

        MouseWheelEvent wheel;
        wheel.mousePosition = CPoint(60, 60);
        wheel.deltaY = 1.;
        EXPECT_TRUE(f.window->sendEvent(wheel));
        // One wheel step adds 0.1, taking 0.45 to 0.55, and counts as an edit of its own, bringing
        // ends to 2.
        EXPECT_NEAR(knob->getValue(), 0.55f, 1e-5);
        EXPECT_EQ(listener.ends, 2);

        f.frame->setFocusView(knob);
        auto key = keyDown(VirtualKey::Down, modifiers({ModifierKey::Shift}));
        EXPECT_TRUE(f.window->sendEvent(key));
        // Shift+Down takes a step of 0.01: 0.55 becomes 0.54.
        EXPECT_NEAR(knob->getValue(), 0.54f, 1e-5);
    }
    CFrame::kDefaultKnobMode = savedMode;
}

TEST(FrameTest, CloseReleasesTheViewsAndTheFrame)
{
    struct DeleteWatcher : ViewListenerAdapter
    {
        // Records deletions in order; the control is expected before the frame that held it.
        void viewWillDelete(CView* view) override { deleted.push_back(view); }
        std::vector<CView*> deleted;
    } watcher;
    auto window = makeOwned<OffscreenWindow>();
    auto frame = new CFrame(CRect(0, 0, 50, 50), nullptr);
    auto control = new RecordingControl(CRect(0, 0, 10, 10));
    control->registerViewListener(&watcher);
    frame->registerViewListener(&watcher);
    frame->addView(control);
    ASSERT_TRUE(frame->open(window));
    EXPECT_TRUE(control->isAttached());
    EXPECT_TRUE(window->isOpen());
    // close is expected to close the window and delete the control, then the frame; the frame is
    // not used after this.
    frame->close();
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(watcher.deleted, (std::vector<CView*>{control, frame}));
}

TEST(KnobTest, StockCircularKnobTakesTheAngleAndEscapeCancels)
{
    const auto savedMode = CFrame::kDefaultKnobMode;
    CFrame::kDefaultKnobMode = kCircularMode;
    {
        OffscreenFrame f(CRect(0, 0, 200, 200));
        auto knob = new CAnimKnob(CRect(0, 0, 100, 100), nullptr, 1, nullptr);
        knob->setValue(0.9f);
        f.frame->addView(knob);
        struct Case
        {
            CPoint at;
            float expected;
        };
        // the range starts lower left and runs clockwise over the top to lower right
        const Case cases[] = {{{50, 0}, 0.5f}, {{0, 50}, 1.f / 6.f}, {{99, 50}, 5.f / 6.f}};
        // The range covers 270 degrees. Left-centre lies 45 degrees past its start (45/270 = 1/6),
        // the top 135 degrees (0.5) and right-centre 225 degrees (5/6).
        for (const auto& c : cases)
        {
            auto down = mouseDown(c.at, MouseButton::Left);
            EXPECT_TRUE(f.window->sendEvent(down));
            EXPECT_NEAR(knob->getValue(), c.expected, 1e-4) << c.at.x << "," << c.at.y;
            MouseUpEvent up(c.at, MouseButton::Left);
            f.window->sendEvent(up);
        }
        // Alt drags linearly even here; Escape during the drag restores the value
        f.frame->setFocusView(knob);
        const float before = knob->getValue();
        auto altDown = mouseDown({50, 50}, MouseButton::Left, 1, modifiers({ModifierKey::Alt}));
        f.window->sendEvent(altDown);
        MouseMoveEvent move(CPoint(50, 30), MouseButton::Left);
        move.modifiers = modifiers({ModifierKey::Alt});
        f.window->sendEvent(move);
        // With Alt the drag is linear: 20 pixels up at 200 pixels per range is +0.1.
        EXPECT_NEAR(knob->getValue(), before + 0.1f, 1e-4);
        auto escape = keyDown(VirtualKey::Escape);
        // Escape is consumed during the drag, restores the value from before the press and ends
        // the edit.
        EXPECT_TRUE(f.window->sendEvent(escape));
        EXPECT_FLOAT_EQ(knob->getValue(), before);
        EXPECT_FALSE(knob->isEditing());
    }
    CFrame::kDefaultKnobMode = savedMode;
}

TEST(ViewTreeTest, CopiesLookupsAndTimers)
{
    auto container = makeOwned<CViewContainer>(CRect(10, 10, 110, 110));
    container->setBackgroundColor(CColor(1, 2, 3));
    auto inner = new CViewContainer(CRect(0, 0, 50, 50));
    auto control = new RecordingControl(CRect(5, 5, 25, 25));
    control->setMouseEnabled(false);
    inner->addView(control);
    container->addView(inner);
    container->addView(new CView(CRect(60, 60, 70, 70)));

    // a container copies its children, each through its own newCopy
    auto copy = owned(static_cast<CViewContainer*>(container->newCopy()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getViewSize(), CRect(10, 10, 110, 110));
    EXPECT_EQ(copy->getBackgroundColor(), CColor(1, 2, 3));
    ASSERT_EQ(copy->getNbViews(), 2u);
    EXPECT_EQ(copy->getView(1)->getViewSize(), CRect(60, 60, 70, 70));
    auto innerCopy = copy->getView(0)->asViewContainer();
    ASSERT_TRUE(innerCopy);
    ASSERT_EQ(innerCopy->getNbViews(), 1u);
    // The copy is deep: the inner copy holds a new control of the same size, not the original.
    EXPECT_NE(innerCopy->getView(0), control);
    EXPECT_EQ(innerCopy->getView(0)->getViewSize(), CRect(5, 5, 25, 25));

    // lookups by position, in the container's own coordinates
    using Options = CViewContainer::GetViewOptions;
    // Point 10,10 in the container's coordinates hits inner and, searching deep, the control at
    // 5..25. The control's mouse is disabled, so a mouse-enabled search finds nothing unless
    // containers may answer.
    EXPECT_EQ(container->getViewAt(CPoint(10, 10)), inner);
    EXPECT_EQ(container->getViewAt(CPoint(10, 10), Options().deep()), control);
    EXPECT_EQ(container->getViewAt(CPoint(10, 10), Options().deep().mouseEnabled()), nullptr);
    EXPECT_EQ(container->getViewAt(CPoint(10, 10),
                                   Options().deep().mouseEnabled().includeViewContainer()),
              inner);
    // With deep true, isChild searches through inner; with false, it checks direct children only.
    EXPECT_TRUE(container->isChild(control, true));
    EXPECT_FALSE(container->isChild(control, false));
    std::vector<CControl*> controls;
    EXPECT_EQ((container->getChildViewsOfType<CControl>(controls, true)), 1u);

    // removing without forget hands the reference to the caller
    EXPECT_TRUE(inner->removeView(control, false));
    EXPECT_EQ(control->getParentView(), nullptr);
    EXPECT_TRUE(inner->addView(control));

    // an off-screen window's timers run when asked and stop when stopped
    auto window = makeOwned<OffscreenWindow>();
    int fired = 0;
    auto id = window->startTimer(10, [&]() { ++fired; });
    EXPECT_NE(id, 0u);
    // Two fireTimers calls before stopTimer and one after leave fired at 2.
    window->fireTimers();
    window->fireTimers();
    window->stopTimer(id);
    window->fireTimers();
    EXPECT_EQ(fired, 2);
}
