// The stepped knob: quantised values, snapping to the coarse grid, single
// and coarse steps, and drags, wheel, keys and resets through a frame with
// the edit gestures its listener receives.
#include "compknob.h"
#include "customviews.h"
#include "viewtestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace VSTGUI;
using namespace FenrowTest;
using Karsel::CompKnob;

// Builds a 60 x 60 owned knob; the defaults of 61 steps and coarse step 1 give single steps over
// 0..60.
SharedPointer<CompKnob> makeKnob(int32_t steps = 61, int32_t coarse = 1)
{
    auto knob = makeOwned<CompKnob>(CRect(0, 0, 60, 60));
    knob->setStepCount(steps);
    knob->setCoarseStep(coarse);
    return knob;
}

// Gives the normalised value of a step, and steps must be at least 2; step 30 of 61 is 30 / 60 =
// 0.5.
float stepValue(int32_t step, int32_t steps = 61)
{
    return static_cast<float>(step) / static_cast<float>(steps - 1);
}

TEST(CompKnobTest, ANewKnobHasTheDefaults)
{
    const auto knob = makeOwned<CompKnob>(CRect(1, 2, 3, 4));
    EXPECT_EQ(knob->getViewSize(), CRect(1, 2, 3, 4));
    EXPECT_EQ(knob->stepCount, 11);
    EXPECT_EQ(knob->coarseStep, 1);
    EXPECT_FALSE(knob->dragging);
    EXPECT_FALSE(knob->fineMode);
    EXPECT_EQ(knob->anchorPoint, CPoint(0, 0));
    EXPECT_EQ(knob->anchorStep, 0);
    EXPECT_EQ(knob->getTag(), -1);
    EXPECT_EQ(knob->getListener(), nullptr);
    EXPECT_EQ(knob->getBackground(), nullptr);
    // the library's focus setting is left alone
    EXPECT_FALSE(knob->wantsFocus());
}

// Each n goes to both setters after the coarse step was set to 7. Step counts under 2 end at 11,
// the default, and coarse steps under 1 end at 1.
TEST(CompKnobTest, SettersKeepTheirRanges)
{
    const struct
    {
        int32_t n;
        int32_t stepCount;
        int32_t coarseStep;
    } cases[] = {{61, 61, 61}, {2, 2, 2}, {1, 11, 1}, {0, 11, 1}, {-5, 11, 1}};
    for (const auto& c : cases)
    {
        const auto knob = makeOwned<CompKnob>(CRect(0, 0, 60, 60));
        knob->setCoarseStep(7);
        knob->setStepCount(c.n);
        knob->setCoarseStep(c.n);
        EXPECT_EQ(knob->stepCount, c.stepCount) << c.n;
        EXPECT_EQ(knob->coarseStep, c.coarseStep) << c.n;
    }
}

// Values are clamped to min..max and rounded to the nearest step. With 11 steps over 0..1 the
// steps lie 0.1 apart, so 0.37 becomes 0.4 and 0.34 becomes 0.3. An exact half, like 0.5 on 2
// steps, goes up, NaN lands on min, and with min equal to max every value stores that value.
TEST(CompKnobTest, EveryValueSetLandsOnTheNearestStep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        int32_t steps;
        float min, max;
        float set;
        float stored;
    } cases[] = {
        {11, 0.f, 1.f, 0.37f, 0.4f},  {11, 0.f, 1.f, 0.34f, 0.3f},    {11, 0.f, 1.f, 1.2f, 1.f},
        {11, 0.f, 1.f, -0.3f, 0.f},   {11, 0.f, 1.f, 0.35f, 0.4f},    {11, 0.f, 1.f, nan, 0.f},
        {61, -30.f, 30.f, 7.4f, 7.f}, {61, -30.f, 30.f, -7.6f, -8.f}, {2, 0.f, 1.f, 0.49f, 0.f},
        {2, 0.f, 1.f, 0.5f, 1.f},     {5, 2.f, 2.f, 9.f, 2.f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.set << " on " << c.steps << " steps in " << c.min << ".." << c.max);
        const auto knob = makeKnob(c.steps);
        knob->setMin(c.min);
        knob->setMax(c.max);
        knob->setValue(c.set);
        EXPECT_NEAR(knob->getValue(), c.stored, 1e-6);
    }
    // the normalised setter passes through the same quantisation
    const auto knob = makeKnob(11);
    // 0.66 x 10 = 6.6 rounds to step 7, which is 0.7.
    knob->setValueNormalized(0.66f);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.7f);
    EXPECT_EQ(knob->getCurrentStep(), 7);
}

// The cases fit rounding to the nearest multiple of the grid, halves up, and then clamping to
// 0..60. On grid 7, 59 is nearer 56 than 63, so it becomes 56, while 60 is nearer 63 and is
// clamped back to 60. On grid 6, 3 goes up to 6, and the largest int32 still gives 60.
TEST(CompKnobTest, SnappingGoesToTheNearestGridStep)
{
    const struct
    {
        int32_t coarse;
        bool fine;
        int32_t step;
        int32_t snapped;
    } cases[] = {
        {7, false, 0, 0},    {7, false, 3, 0},
        {7, false, 4, 7},    {7, false, 56, 56},
        {7, false, 59, 56},  {7, false, 60, 60},
        {7, false, 100, 60}, {7, false, -1, 0},
        {6, false, 3, 6},    {6, false, 2, 0},
        {6, false, 33, 36},  {5, false, 32, 30},
        {5, false, 33, 35},  {7, true, 59, 59},
        {7, true, 61, 60},   {7, true, -8, 0},
        {1, false, 17, 17},  {7, false, std::numeric_limits<int32_t>::max(), 60},
    };
    for (const auto& c : cases)
    {
        const auto knob = makeKnob(61, c.coarse);
        EXPECT_EQ(knob->snapStep(c.step, c.fine), c.snapped)
            << c.step << " on a grid of " << (c.fine ? 1 : c.coarse);
    }
}

// The cases fit this rule: round the step to its nearest grid index, add the direction, multiply
// back and clamp. On grid 5, step 32 is index 6.4, which rounds to 6, giving 35 up and 25 down. On
// grid 7, step 60 is index 8.57, which rounds to 9, so going down reaches index 8, step 56. A fine
// step moves by exactly one.
TEST(CompKnobTest, OneStepMovesOntoTheGridThenAlongIt)
{
    const struct
    {
        int32_t coarse;
        int32_t from;
        int32_t direction;
        bool fine;
        int32_t to;
    } cases[] = {
        {5, 32, 1, false, 35},  {5, 32, -1, false, 25}, {6, 33, 1, false, 42},
        {6, 33, -1, false, 30}, {7, 56, 1, false, 60},  {7, 60, -1, false, 56},
        {7, 32, 1, true, 33},   {7, 32, -1, true, 31},  {5, 0, -1, false, 0},
        {5, 60, 1, false, 60},  {5, 32, 0, false, 32},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.from << " by " << c.direction << " on grid " << (c.fine ? 1 : c.coarse));
        GestureLog log;
        const auto knob = makeKnob(61, c.coarse);
        knob->setValueNormalized(stepValue(c.from));
        knob->setListener(&log);
        knob->stepBy(c.direction, c.fine);
        EXPECT_EQ(knob->getCurrentStep(), c.to);
        // a change is announced once; no change, no announcement
        EXPECT_EQ(log.count("value"), c.to != c.from ? 1u : 0u);
    }
}

// newCopy hands out a new reference, which owned() takes over, so the copy is released at the end
// of the test. The drag fields are copied along with the step settings.
TEST(CompKnobTest, ACopyCarriesTheStepsAndTheDragState)
{
    const auto knob = makeKnob(61, 5);
    knob->setValueNormalized(0.5f);
    knob->dragging = true;
    knob->fineMode = true;
    knob->anchorPoint = CPoint(3, 4);
    knob->anchorStep = 17;
    const auto copy = owned(dynamic_cast<CompKnob*>(knob->newCopy()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->stepCount, 61);
    EXPECT_EQ(copy->coarseStep, 5);
    EXPECT_TRUE(copy->dragging);
    EXPECT_TRUE(copy->fineMode);
    EXPECT_EQ(copy->anchorPoint, CPoint(3, 4));
    EXPECT_EQ(copy->anchorStep, 17);
    EXPECT_FLOAT_EQ(copy->getValueNormalized(), 0.5f);
}

// A knob of 61 steps with coarse step 5 at (20, 20) in a frame, at step 30,
// its default value at step 15.
class CompKnobInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // as the plug-in runs: the library's Control-click reset keeps off
        Karsel::registerCustomViewCreators();
        knob = new CompKnob(CRect(20, 20, 80, 80));
        knob->setStepCount(61);
        knob->setCoarseStep(5);
        // A default of 0.25 is step 15 (0.25 x 60), and 0.5 is step 30.
        knob->setDefaultValue(0.25f);
        knob->setValueNormalized(0.5f);
        knob->setListener(&log);
        frame.frame->addView(knob);
    }

    // Returns whether the frame's window reports the event as handled.
    bool send(Event& event) { return frame.window->sendEvent(event); }
    bool down(CPoint where, Modifiers mods = {}, uint32_t clicks = 1,
              MouseButton button = MouseButton::Left)
    {
        auto e = mouseDown(where, button, clicks, mods);
        return send(e);
    }
    bool move(CPoint where, Modifiers mods = {})
    {
        auto e = mouseMove(where, MouseButton::Left, mods);
        return send(e);
    }
    bool up(CPoint where)
    {
        auto e = mouseUp(where);
        return send(e);
    }
    int32_t step() const { return knob->getCurrentStep(); }

    OffscreenFrame frame{CRect(0, 0, 300, 300)};
    GestureLog log;
    CompKnob* knob{nullptr};
};

// A mouse-down starts the drag and sends "begin" at once, without moving the value.
TEST_F(CompKnobInputTest, ADragMovesInCoarseStepsFromItsAnchor)
{
    EXPECT_TRUE(down({50, 50}));
    EXPECT_TRUE(knob->dragging);
    EXPECT_EQ(step(), 30);
    EXPECT_EQ(log.entries, std::vector<std::string>{"begin"});

    const struct
    {
        CPoint where;
        int32_t step;
    } path[] = {
        {{50, 38}, 30},   // 12 pixels up: nothing yet
        {{50, 37}, 35},   // 13: one coarse step
        {{63, 50}, 35},   // 13 right instead
        {{70, 30}, 40},   // 20 up and 20 right: 40 pixels, two steps
        {{30, 30}, 30},   // 20 up, 20 left: nothing
        {{50, 63}, 25},   // 13 down
        {{50, 50}, 30},   // back at the anchor
        {{50, -500}, 60}, // far beyond the top
        {{50, 50}, 30},   // taken back
    };
    // Each step is worked out afresh from the anchor and the offset, not added up. The steps 30,
    // 30, 35, 35, 40, 30, 25, 30, 60, 30 change seven times, which gives the seven values counted
    // below.
    for (const auto& p : path)
    {
        EXPECT_TRUE(move(p.where));
        EXPECT_EQ(step(), p.step) << p.where.x << ", " << p.where.y;
    }
    EXPECT_TRUE(up({50, 50}));
    EXPECT_FALSE(knob->dragging);
    // one gesture; a value for each change of step only
    EXPECT_EQ(log.count("begin"), 1u);
    EXPECT_EQ(log.count("end"), 1u);
    EXPECT_EQ(log.count("value"), 7u);
    EXPECT_EQ(log.entries.back(), "end");
}

// With Shift each step is single; 13 pixels up gives one step and 39 pixels gives two, as in the
// coarse drag.
TEST_F(CompKnobInputTest, ShiftDragsInSingleStepsAndChangingItReanchors)
{
    const Modifiers shift = modifiers({ModifierKey::Shift});
    EXPECT_TRUE(down({50, 50}, shift));
    EXPECT_TRUE(knob->fineMode);
    EXPECT_TRUE(move({50, 37}, shift));
    EXPECT_EQ(step(), 31);
    EXPECT_TRUE(move({50, 11}, shift));
    EXPECT_EQ(step(), 32);
    // Shift released: a new anchor here, coarse from now on; the value goes
    // onto the grid at once
    EXPECT_TRUE(move({50, 11}));
    // Releasing Shift mid-drag moves the anchor, and step 32 goes to 30, the nearest multiple of
    // 5.
    EXPECT_FALSE(knob->fineMode);
    EXPECT_EQ(knob->anchorPoint, CPoint(50, 11));
    EXPECT_EQ(knob->anchorStep, 32);
    EXPECT_EQ(step(), 30);
    EXPECT_TRUE(move({50, -2}));
    EXPECT_EQ(step(), 35);
    // Shift again: anchored at step 35, single steps
    EXPECT_TRUE(move({50, -2}, shift));
    EXPECT_EQ(knob->anchorStep, 35);
    EXPECT_TRUE(move({50, -15}, shift));
    EXPECT_EQ(step(), 36);
    EXPECT_TRUE(up({50, -15}));
    EXPECT_EQ(log.count("begin"), 1u);
    EXPECT_EQ(log.count("end"), 1u);
}

// Even a 1-pixel move, too small for a step, puts an off-grid value onto the grid: 32 becomes 30.
TEST_F(CompKnobInputTest, ACoarseDragStartedOffTheGridMovesOntoItFirst)
{
    knob->setValueNormalized(stepValue(32));
    EXPECT_TRUE(down({50, 50}));
    EXPECT_TRUE(move({51, 50}));
    EXPECT_EQ(step(), 30);
    EXPECT_TRUE(up({51, 50}));
}

// The first click is a drag without a move, so its gesture holds no value. A click count of 2
// resets to the default inside one begin, value, end triple and starts no drag.
TEST_F(CompKnobInputTest, ADoubleClickDragsOnceThenResets)
{
    EXPECT_TRUE(down({50, 50}));
    EXPECT_TRUE(up({50, 50}));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "end"}));
    log.clear();
    EXPECT_TRUE(down({50, 50}, {}, 2));
    EXPECT_FALSE(knob->dragging);
    EXPECT_EQ(step(), 15);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "value 0.250000", "end"}));
    // moves after the reset change nothing, the release ends no gesture
    EXPECT_FALSE(move({50, 0}));
    EXPECT_TRUE(up({50, 0}));
    EXPECT_EQ(log.entries.size(), 3u);
}

// The default of 0.26 x 60 = 15.6 rounds to step 16, which is 16 / 60 = 0.266667. Shift and Alt
// held with Control do not change the reset.
TEST_F(CompKnobInputTest, AControlClickResetsWhateverElseIsHeld)
{
    // the default lands on its nearest step
    knob->setDefaultValue(0.26f);
    for (const Modifiers& mods :
         {modifiers({ModifierKey::Control}),
          modifiers({ModifierKey::Control, ModifierKey::Shift, ModifierKey::Alt})})
    {
        knob->setValueNormalized(0.5f);
        log.clear();
        EXPECT_TRUE(down({50, 50}, mods));
        EXPECT_FALSE(knob->dragging);
        EXPECT_EQ(step(), 16);
        EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "value 0.266667", "end"}));
        EXPECT_TRUE(up({50, 50}));
    }
    // at the default already: still a gesture of its own
    log.clear();
    EXPECT_TRUE(down({50, 50}, modifiers({ModifierKey::Control})));
    // Unlike stepBy, a reset announces a value even when the value does not change.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "value 0.266667", "end"}));
}

// Any button other than the left alone is refused, and so is left plus right, with no gesture and
// no change.
TEST_F(CompKnobInputTest, OtherButtonsAreNotHandled)
{
    EXPECT_FALSE(down({50, 50}, {}, 1, MouseButton::Right));
    EXPECT_FALSE(down({50, 50}, {}, 1, MouseButton::Middle));
    auto both = mouseDown({50, 50}, MouseButton::Left);
    both.buttonState.add(MouseButton::Right);
    EXPECT_FALSE(send(both));
    EXPECT_FALSE(knob->dragging);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(step(), 30);
    // release and cancel without a drag: handled, no gesture ends
    CPoint where(50, 50);
    EXPECT_EQ(knob->onMouseUp(where, CButtonState(kLButton)), kMouseEventHandled);
    EXPECT_EQ(knob->onMouseCancel(), kMouseEventHandled);
    EXPECT_TRUE(log.entries.empty());
}

// A 26-pixel drag reaches step 35. A cancel ends the gesture once and keeps that value instead of
// going back to 30.
TEST_F(CompKnobInputTest, ACancelledDragKeepsItsValue)
{
    EXPECT_TRUE(down({50, 50}));
    EXPECT_TRUE(move({50, 24}));
    EXPECT_EQ(step(), 35);
    MouseCancelEvent cancel;
    send(cancel);
    EXPECT_FALSE(knob->dragging);
    EXPECT_EQ(step(), 35);
    EXPECT_EQ(log.entries.back(), "end");
    EXPECT_EQ(log.count("end"), 1u);
    // a move after the cancel is not handled
    CPoint where(50, 0);
    EXPECT_EQ(knob->onMouseMoved(where, CButtonState(kLButton)), kMouseEventNotHandled);
}

// The rows run in order on the same knob, each starting where the last one left it. Any vertical
// delta, however small or large, moves one step in its sign's direction, coarse or with Shift
// single. A purely horizontal wheel is still handled but starts no gesture. A NaN delta counts as
// a step down, from 35 to 30.
TEST_F(CompKnobInputTest, EachWheelEventMovesOneStep)
{
    const struct
    {
        double deltaY;
        double deltaX;
        bool shift;
        int32_t step;
        size_t gestures;
    } cases[] = {
        {1., 0., false, 35, 1},
        {0.01, 0., false, 40, 1},
        {-3., 0., false, 35, 1},
        {1., 0., true, 36, 1},
        {-1., 0., true, 35, 1},
        {0., 1., false, 35, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0., false, 30, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.deltaY << " shift " << c.shift);
        log.clear();
        auto e = wheel({50, 50}, c.deltaY, c.deltaX,
                       c.shift ? modifiers({ModifierKey::Shift}) : Modifiers());
        EXPECT_TRUE(send(e));
        EXPECT_EQ(step(), c.step);
        EXPECT_EQ(log.count("begin"), c.gestures);
        EXPECT_EQ(log.count("end"), c.gestures);
    }
    // at the end of the range: a gesture, but no value
    knob->setValueNormalized(1.f);
    log.clear();
    auto e = wheel({50, 50}, 1.);
    EXPECT_TRUE(send(e));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "end"}));
}

// Keys reach the knob only once it wants focus and holds it.
TEST_F(CompKnobInputTest, ArrowKeysStepWhileTheKnobHasTheFocus)
{
    // without the focus no key reaches it
    auto lost = key(VirtualKey::Up);
    EXPECT_FALSE(send(lost));
    EXPECT_EQ(step(), 30);

    knob->setWantsFocus(true);
    frame.frame->setFocusView(knob);
    const Modifiers shift = modifiers({ModifierKey::Shift});
    // The rows chain on one knob. Alt+Left is a coarse step, taking 34 (index 6.8, rounded to 7)
    // down to 30. Key-ups, Escape and PageUp are refused and start no gesture.
    const struct
    {
        VirtualKey virt;
        Modifiers mods;
        EventType type;
        bool consumed;
        int32_t step;
    } cases[] = {
        {VirtualKey::Up, {}, EventType::KeyDown, true, 35},
        {VirtualKey::Right, {}, EventType::KeyDown, true, 40},
        {VirtualKey::Down, {}, EventType::KeyDown, true, 35},
        {VirtualKey::Left, shift, EventType::KeyDown, true, 34},
        {VirtualKey::Up, shift, EventType::KeyDown, true, 35},
        {VirtualKey::Left, modifiers({ModifierKey::Alt}), EventType::KeyDown, true, 30},
        {VirtualKey::Up, {}, EventType::KeyUp, false, 30},
        {VirtualKey::Escape, {}, EventType::KeyDown, false, 30},
        {VirtualKey::PageUp, {}, EventType::KeyDown, false, 30},
    };
    for (const auto& c : cases)
    {
        log.clear();
        auto e = key(c.virt, c.mods, c.type);
        EXPECT_EQ(send(e), c.consumed);
        EXPECT_EQ(step(), c.step);
        EXPECT_EQ(log.count("begin"), c.consumed ? 1u : 0u);
        EXPECT_EQ(log.count("end"), c.consumed ? 1u : 0u);
    }
    // a repeated key-down steps again
    auto repeat = key(VirtualKey::Up);
    repeat.isRepeat = true;
    EXPECT_TRUE(send(repeat));
    EXPECT_EQ(step(), 35);
}

// A key during a drag changes the value, but the key's own begin and end are not passed on, so
// only the drag's pair reaches the listener. The next move recomputes from the anchor step, 30,
// and drops the key's step.
TEST_F(CompKnobInputTest, AKeyDuringADragNestsItsGestureAndTheDragRecomputes)
{
    knob->setWantsFocus(true);
    frame.frame->setFocusView(knob);
    EXPECT_TRUE(down({50, 50}));
    auto up1 = key(VirtualKey::Up);
    EXPECT_TRUE(send(up1));
    EXPECT_EQ(step(), 35);
    // the drag's next move recomputes from its anchor
    EXPECT_TRUE(move({50, 49}));
    EXPECT_EQ(step(), 30);
    EXPECT_TRUE(up({50, 49}));
    // the nested pair never reached the listener
    EXPECT_EQ(log.count("begin"), 1u);
    EXPECT_EQ(log.count("end"), 1u);
}

} // namespace
