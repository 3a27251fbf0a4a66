// The mode switch: button and LED lists from their texts, the selected
// mode, what draw hands the draw context, and presses through a frame.
#include "modeswitch.h"
#include "customviews.h"
#include "viewtestsupport.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/platform/common/recordingdrawdevice.h"

#include <gtest/gtest.h>

namespace
{

using namespace VSTGUI;
using namespace FenrowTest;
using Karsel::LEDSpot;
using Karsel::ModeSwitch;

// Three 40 by 20 buttons side by side across the top half of the default 120 by 40 switch, written
// as semicolon-separated groups of four numbers.
const char kThreeButtons[] = "0,0,40,20;40,0,80,20;80,0,120,20";
// The LED colours a new switch starts with, as the first test checks.
const CColor kOn{255, 176, 26, 255};
const CColor kOff{44, 31, 8, 255};

// makeOwned hands back a SharedPointer that holds the view's only reference, so each switch is
// released when the test's pointer goes.
SharedPointer<ModeSwitch> makeSwitch(const CRect& size = CRect(0, 0, 120, 40))
{
    return makeOwned<ModeSwitch>(size);
}

// Compares edge by edge, so a failure names the edge that differs.
void expectRect(const CRect& r, const CRect& expected)
{
    EXPECT_DOUBLE_EQ(r.left, expected.left);
    EXPECT_DOUBLE_EQ(r.top, expected.top);
    EXPECT_DOUBLE_EQ(r.right, expected.right);
    EXPECT_DOUBLE_EQ(r.bottom, expected.bottom);
}

TEST(ModeSwitchTest, ANewSwitchIsEmptyWithTheDefaults)
{
    const auto s = makeSwitch(CRect(1, 2, 3, 4));
    EXPECT_EQ(s->getViewSize(), CRect(1, 2, 3, 4));
    EXPECT_TRUE(s->buttonRects.empty());
    EXPECT_TRUE(s->ledSpots.empty());
    EXPECT_TRUE(s->buttonRectsText.empty());
    EXPECT_TRUE(s->ledSpotsText.empty());
    EXPECT_EQ(s->ledOnColor, kOn);
    EXPECT_EQ(s->ledOffColor, kOff);
    EXPECT_EQ(s->glowSize, 5);
    EXPECT_EQ(s->glowAlpha, 52);
    EXPECT_FALSE(s->wantsFocus());
    EXPECT_EQ(s->getTag(), -1);
    EXPECT_EQ(s->getListener(), nullptr);
}

// The cases fit this rule: a group of at least four numbers gives a button from its first four,
// and a group of at least three gives an LED from its first three. So "1 2 3 4 5" gives one of
// each, "x=10 y=20 r=5" only an LED, and in "9,8,7;6,5,4,3" only the second group is long enough
// for a button.
TEST(ModeSwitchTest, ButtonsAndLEDsComeFromLongEnoughGroups)
{
    const struct
    {
        const char* text;
        std::vector<CRect> rects;
        std::vector<LEDSpot> spots;
    } cases[] = {
        {kThreeButtons,
         {{0, 0, 40, 20}, {40, 0, 80, 20}, {80, 0, 120, 20}},
         {{0, 0, 40}, {40, 0, 80}, {80, 0, 120}}},
        {"1,2;3", {}, {}},
        {"1 2 3 4 5", {{1, 2, 3, 4}}, {{1, 2, 3}}},
        {"x=10 y=20 r=5", {}, {{10, 20, 5}}},
        {"9,8,7;6,5,4,3", {{6, 5, 4, 3}}, {{9, 8, 7}, {6, 5, 4}}},
        {"", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto s = makeSwitch();
        // The same text goes to both lists, to show the length needed by each.
        s->setButtonRects(c.text);
        s->setLEDSpots(c.text);
        EXPECT_EQ(s->buttonRectsText, c.text);
        EXPECT_EQ(s->ledSpotsText, c.text);
        ASSERT_EQ(s->buttonRects.size(), c.rects.size());
        for (size_t i = 0; i < c.rects.size(); ++i)
            expectRect(s->buttonRects[i], c.rects[i]); // edges as they stand, not reordered
        ASSERT_EQ(s->ledSpots.size(), c.spots.size());
        for (size_t i = 0; i < c.spots.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(s->ledSpots[i].x, c.spots[i].x);
            EXPECT_DOUBLE_EQ(s->ledSpots[i].y, c.spots[i].y);
            EXPECT_DOUBLE_EQ(s->ledSpots[i].radius, c.spots[i].radius);
        }
    }
    // applying again replaces list and text
    const auto s = makeSwitch();
    s->setButtonRects(kThreeButtons);
    // Neither group of "1;2" is long enough, so the earlier three buttons are gone, while the text
    // is still kept as given.
    s->setButtonRects("1;2");
    EXPECT_TRUE(s->buttonRects.empty());
    EXPECT_EQ(s->buttonRectsText, "1;2");
}

TEST(ModeSwitchTest, TheValueSelectsAMode)
{
    const struct
    {
        float value;
        int32_t index;
    } cases[] = {{0.f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.5f, 1}, {0.7499f, 1}, {0.75f, 2}, {1.f, 2}};
    for (const auto& c : cases)
    {
        const auto s = makeSwitch();
        s->setValueNormalized(c.value);
        EXPECT_EQ(s->getSelectedIndex(), c.index) << c.value;
    }
    // any range: the normalised value counts
    const auto s = makeSwitch();
    s->setMin(10.f);
    s->setMax(30.f);
    // In the range 10 to 30, the value 25 is (25 - 10) / 20 = 0.75 normalised, and so mode 2.
    s->setValue(25.f);
    EXPECT_EQ(s->getSelectedIndex(), 2);
}

// The device is declared before the context, since members are built in that order and the context
// is built on the device. draw runs in the constructor, so the records are ready once the object
// exists.
struct DrawnSwitch
{
    explicit DrawnSwitch(ModeSwitch& s) : context(device, CRect(0, 0, 400, 400))
    {
        s.draw(&context);
    }
    RecordingDrawDevice device;
    CDrawContext context;
};

TEST(ModeSwitchTest, DrawsTheOverlayAndTheLEDsWithGlowAndDot)
{
    // the view at (10, 20): its own coordinates are moved there when drawn
    const auto s = makeSwitch(CRect(10, 20, 130, 60));
    s->setButtonRects(kThreeButtons);
    s->setLEDSpots("20,30,4;60,30,4;100,30,4");
    s->setValueNormalized(0.5f);
    s->setDirty(true);
    const DrawnSwitch drawn(*s);
    const auto& records = drawn.device.getRecords();
    // The records are the overlay, LED 0 unlit, five glow rings, LED 1 lit, its dot and then LED 2
    // unlit.
    ASSERT_EQ(records.size(), 1u + 1u + 5u + 1u + 1u + 1u);
    for (const auto& r : records)
        EXPECT_EQ(r.style, kDrawFilled);

    EXPECT_EQ(records[0].op, RecordingDrawDevice::Op::Rect);
    // The overlay is the selected button, (40, 0, 80, 20), moved by the view's origin (10, 20).
    EXPECT_EQ(records[0].rect, CRect(50, 20, 90, 40));
    EXPECT_EQ(records[0].paint.fillColor, CColor(0, 0, 0, 58));

    EXPECT_EQ(records[1].op, RecordingDrawDevice::Op::Ellipse);
    // LED 0 at (20, 30) with radius 4, moved to (30, 50), is drawn in the square from 26 to 34 by
    // 46 to 54.
    EXPECT_EQ(records[1].rect, CRect(26, 46, 34, 54));
    EXPECT_EQ(records[1].paint.fillColor, kOff);

    // These fit glowAlpha 52 times (6 - k) / 6, cut to a whole number. For example k = 2 gives
    // 34.67, which becomes 34.
    const uint8_t alphas[] = {8, 17, 26, 34, 43};
    for (int k = 5; k >= 1; --k)
    {
        // The rings run from the widest, k = 5, inwards, each the LED's square grown by k on every
        // side.
        const auto& ring = records[2 + (5 - k)];
        EXPECT_EQ(ring.op, RecordingDrawDevice::Op::Ellipse);
        EXPECT_EQ(ring.rect, CRect(66 - k, 46 - k, 74 + k, 54 + k));
        EXPECT_EQ(ring.paint.fillColor, CColor(255, 176, 26, alphas[5 - k]));
    }
    EXPECT_EQ(records[7].rect, CRect(66, 46, 74, 54));
    EXPECT_EQ(records[7].paint.fillColor, kOn);
    // r shrunk by 0.52 R and moved 0.22 R left and 0.24 R up
    const auto& dot = records[8];
    EXPECT_EQ(dot.op, RecordingDrawDevice::Op::Ellipse);
    // For radius 4 this is 66 + 2.08 - 0.88 = 67.2, and the width is 8 - 2 × 2.08 = 3.84.
    EXPECT_NEAR(dot.rect.left, 66 + 0.52 * 4 - 0.22 * 4, 1e-12);
    EXPECT_NEAR(dot.rect.top, 46 + 0.52 * 4 - 0.24 * 4, 1e-12);
    EXPECT_NEAR(dot.rect.right, 74 - 0.52 * 4 - 0.22 * 4, 1e-12);
    EXPECT_NEAR(dot.rect.bottom, 54 - 0.52 * 4 - 0.24 * 4, 1e-12);
    EXPECT_NEAR(dot.rect.getWidth(), 0.96 * 4, 1e-12);
    EXPECT_EQ(dot.paint.fillColor, CColor(255, 255, 255, 150));

    EXPECT_EQ(records[9].rect, CRect(106, 46, 114, 54));
    EXPECT_EQ(records[9].paint.fillColor, kOff);
    // Drawing leaves the switch no longer dirty.
    EXPECT_FALSE(s->isDirty());
}

TEST(ModeSwitchTest, ASelectionWithoutItsButtonDrawsNoOverlay)
{
    const auto s = makeSwitch();
    // There are only two buttons, and the value 1 selects mode 2, which has no button.
    s->setButtonRects("0,0,40,20;40,0,80,20");
    s->setLEDSpots("1,1,1;2,2,1;3,3,1;4,4,1");
    s->setValueNormalized(1.f);
    const DrawnSwitch drawn(*s);
    const auto& records = drawn.device.getRecords();
    // no overlay; LED 2 lit (glow, LED, dot), the others plain, the fourth too
    ASSERT_EQ(records.size(), 1u + 1u + 7u + 1u);
    EXPECT_EQ(records[0].paint.fillColor, kOff);
    EXPECT_EQ(records[1].paint.fillColor, kOff);
    EXPECT_EQ(records[8].paint.fillColor, CColor(255, 255, 255, 150));
    EXPECT_EQ(records[9].paint.fillColor, kOff);
    for (const auto& r : records)
        EXPECT_EQ(r.op, RecordingDrawDevice::Op::Ellipse);
}

TEST(ModeSwitchTest, NothingButTheLEDsAndTheOverlayIsDrawn)
{
    const auto s = makeSwitch();
    const DrawnSwitch drawn(*s);
    // With no buttons and no LEDs, draw records nothing, not even a background.
    EXPECT_TRUE(drawn.device.getRecords().empty());
}

TEST(ModeSwitchTest, ACopyCarriesListsTextsAndColours)
{
    const auto s = makeSwitch(CRect(3, 4, 5, 6));
    s->setButtonRects(kThreeButtons);
    s->setLEDSpots("1 2 3");
    s->ledOnColor = CColor(1, 2, 3, 4);
    s->ledOffColor = CColor(5, 6, 7, 8);
    s->glowSize = 2;
    s->glowAlpha = 9;
    s->setValueNormalized(1.f);
    // newCopy returns a plain pointer, and owned() adopts it so the copy is released. The
    // dynamic_cast gives null if the copy is not a ModeSwitch, which the assert catches.
    const auto copy = owned(dynamic_cast<ModeSwitch*>(s->newCopy()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getViewSize(), CRect(3, 4, 5, 6));
    EXPECT_EQ(copy->buttonRects.size(), 3u);
    EXPECT_EQ(copy->ledSpots.size(), 1u);
    EXPECT_EQ(copy->buttonRectsText, kThreeButtons);
    EXPECT_EQ(copy->ledSpotsText, "1 2 3");
    EXPECT_EQ(copy->ledOnColor, CColor(1, 2, 3, 4));
    EXPECT_EQ(copy->ledOffColor, CColor(5, 6, 7, 8));
    EXPECT_EQ(copy->glowSize, 2);
    EXPECT_EQ(copy->glowAlpha, 9);
    EXPECT_EQ(copy->getSelectedIndex(), 2);
}

// Presses as the frame's window delivers them, the switch at (20, 10).
class ModeSwitchPressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // as the plug-in runs: the library's Control-click reset keeps off
        Karsel::registerCustomViewCreators();
        // addView hands this view to the frame, which releases it; the fixture keeps only a plain
        // pointer.
        modeSwitch = new ModeSwitch(CRect(20, 10, 140, 50));
        modeSwitch->setListener(&log);
        modeSwitch->setButtonRects(kThreeButtons);
        modeSwitch->setDefaultValue(0.f);
        // The switch starts on mode 1, so presses on either side show a change.
        modeSwitch->setValueNormalized(0.5f);
        frame.frame->addView(modeSwitch);
    }

    // Only whether the frame consumed the press is returned. The release is sent anyway, so a
    // gesture that began also ends.
    bool press(CPoint where, MouseButton button = MouseButton::Left, uint32_t clicks = 1,
               Modifiers mods = {})
    {
        auto down = mouseDown(where, button, clicks, mods);
        const bool consumed = frame.window->sendEvent(down);
        auto up = mouseUp(where, button);
        frame.window->sendEvent(up);
        return consumed;
    }

    OffscreenFrame frame{CRect(0, 0, 200, 100)};
    GestureLog log;
    ModeSwitch* modeSwitch{nullptr};
};

TEST_F(ModeSwitchPressTest, APressOnAButtonIsOneCompleteGesture)
{
    // Frame point (120, 15) is (100, 5) in the view, which is in button 2.
    EXPECT_TRUE(press({120, 15}));
    EXPECT_FLOAT_EQ(modeSwitch->getValueNormalized(), 1.f);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "value 1.000000", "end"}));
    // the selected button again: the same value, a gesture all the same
    EXPECT_TRUE(press({125, 29.9}));
    EXPECT_EQ(log.entries.size(), 6u);
    EXPECT_EQ(log.count("value 1.000000"), 2u);
    // below the buttons: not handled, nothing changes
    EXPECT_FALSE(press({30, 30}));
    EXPECT_EQ(log.entries.size(), 6u);
}

TEST_F(ModeSwitchPressTest, EdgesBelongToTheButtonWhoseLeftOrTopEdgeTheyAre)
{
    const struct
    {
        CPoint where;
        bool handled;
        float value;
    } cases[] = {
        {{60, 10}, true, 0.5f}, // x 40: left edge of button 1, right edge of button 0
        {{20, 10}, true, 0.f},  // the view's corner: button 0
        {{59.999, 29.999}, true, 0.f},
        {{140, 10}, false, -1.f}, // x 120: right edge of the last button
        {{60, 30}, false, -1.f},  // y 20: bottom edge
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.where.x << ", " << c.where.y);
        // The value is reset before each press, so an unhandled press shows as an unchanged value.
        modeSwitch->setValueNormalized(0.25f);
        EXPECT_EQ(press(c.where), c.handled);
        EXPECT_FLOAT_EQ(modeSwitch->getValueNormalized(), c.handled ? c.value : 0.25f);
    }
    // overlapping rectangles: the earlier one in the text wins
    modeSwitch->setButtonRects("0,0,60,20;30,0,120,20");
    // (50, 5) in the view lies in both buttons.
    EXPECT_TRUE(press({70, 15}));
    EXPECT_FLOAT_EQ(modeSwitch->getValueNormalized(), 0.f);
}

TEST_F(ModeSwitchPressTest, OnlyTheLeftButtonAloneSelectsWhateverTheModifiers)
{
    // A right press, and then a left press with the right button also held, are both refused
    // without any gesture.
    EXPECT_FALSE(press({30, 15}, MouseButton::Right));
    auto both = mouseDown({30, 15}, MouseButton::Left);
    both.buttonState.add(MouseButton::Right);
    EXPECT_FALSE(frame.window->sendEvent(both));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FLOAT_EQ(modeSwitch->getValueNormalized(), 0.5f);

    const struct
    {
        float pressAt;
        uint32_t clicks;
        Modifiers mods;
        float value;
    } cases[] = {
        {30, 1, modifiers({ModifierKey::Shift}), 0.f},
        {110, 1, modifiers({ModifierKey::Control}), 1.f},
        {70, 2, {}, 0.5f},
        {30, 1, modifiers({ModifierKey::Control, ModifierKey::Alt}), 0.f},
    };
    for (const auto& c : cases)
    {
        log.clear();
        EXPECT_TRUE(press({c.pressAt, 15}, MouseButton::Left, c.clicks, c.mods));
        EXPECT_FLOAT_EQ(modeSwitch->getValueNormalized(), c.value);
        EXPECT_EQ(log.count("begin"), 1u);
        EXPECT_EQ(log.count("end"), 1u);
    }
}

TEST_F(ModeSwitchPressTest, AFourthButtonSelectsTheLastModeButIsNeverDarkened)
{
    modeSwitch->setButtonRects(std::string(kThreeButtons) + ";0,20,40,40");
    // (10, 30) in the view is in the fourth button, and the value goes to 1, the most the three
    // modes allow.
    EXPECT_TRUE(press({30, 40}));
    EXPECT_FLOAT_EQ(modeSwitch->getValueNormalized(), 1.f);
    const DrawnSwitch drawn(*modeSwitch);
    ASSERT_EQ(drawn.device.getRecords().size(), 1u);
    // The value 1 selects mode 2, so the overlay falls on button 2, (80, 0, 120, 20), moved by
    // (20, 10). With no LEDs, this overlay is the only record.
    EXPECT_EQ(drawn.device.getRecords()[0].rect, CRect(100, 10, 140, 30));
}

} // namespace
