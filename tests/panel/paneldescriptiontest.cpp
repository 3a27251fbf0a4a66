// The generated UI description against the layout and the parameter IDs:
// each view where the layout puts it, with the attributes it needs, bound
// to its parameter by tag.
#include "paneldescription.h"
#include "panelimage.h"
#include "panellayout.h"

#include "compsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

namespace L = Karsel::PanelLayout;
using namespace FenrowTest;

// Compares the whole name-to-tag map, so a missing, extra or renumbered tag fails. Then checks
// that each view's control-tag names an entry of that map. If a view lacks control-tag or class,
// at() throws std::out_of_range, and gtest reports that as a failure of this test.
TEST(PanelDescription, ControlTagsAreTheParameterIDs)
{
    const std::map<std::string, int> expected{
        {"Input", Karsel::kParamInput},
        {"Output", Karsel::kParamOutput},
        {"Mode", Karsel::kParamMode},
        {"InputMeterL", Karsel::kParamInputMeterL},
        {"InputMeterR", Karsel::kParamInputMeterR},
        {"GainReduction", Karsel::kParamGainReduction},
        {"OutputMeterL", Karsel::kParamOutputMeterL},
        {"OutputMeterR", Karsel::kParamOutputMeterR},
        {"Detector", Karsel::kParamDetector},
    };
    EXPECT_EQ(generatedDescription().controlTags, expected);
    for (const Attributes& view : generatedDescription().views)
    {
        EXPECT_EQ(generatedDescription().controlTags.count(view.at("control-tag")), 1u)
            << view.at("class") << " tagged " << view.at("control-tag");
    }
}

// One row of the expected layout. It holds the class and control-tag that pick the view out, the
// layout rectangle its origin and size must equal, and the attributes it must carry with exactly
// these string values. Attributes not listed go unchecked.
struct ExpectedView
{
    const char* viewClass;
    const char* tag;
    L::Rect rect;
    Attributes attributes;
};

// Shared by the four vertical level meters. The segment count comes from the layout, so changing
// it there without regenerating the description fails the test.
Attributes levelMeter()
{
    return {{"num-segments", std::to_string(L::kLevelSegments)},
            {"segment-gap", "2"},
            {"horizontal", "false"},
            {"inverted", "false"},
            {"reduction-scheme", "false"}};
}

// The step count is written as 61 here, while KnobStrip checks the same attribute against
// L::kKnobSteps, so both pass only while the layout keeps 61 steps.
Attributes knob()
{
    return {{"bitmap", L::kKnobBitmap},
            {"step-count", "61"},
            {"coarse-step", std::to_string(L::kKnobCoarseStep)}};
}

Attributes readout()
{
    return {{"font", "readout"}, {"font-color", "readout"}, {"transparent", "true"}};
}

// Eleven views, keyed by class and tag together. Input and Output each name both a knob and a
// readout, so a tag alone would not single out one view.
std::vector<ExpectedView> expectedViews()
{
    return {
        {"LEDMeterView", "InputMeterL", L::kInputMeterL, levelMeter()},
        {"LEDMeterView", "InputMeterR", L::kInputMeterR, levelMeter()},
        {"LEDMeterView", "OutputMeterL", L::kOutputMeterL, levelMeter()},
        {"LEDMeterView", "OutputMeterR", L::kOutputMeterR, levelMeter()},
        {"LEDMeterView",
         "GainReduction",
         L::kReductionMeter,
         {{"num-segments", "11"},
          {"segment-gap", "2"},
          {"horizontal", "true"},
          {"inverted", "true"},
          {"reduction-scheme", "true"}}},
        {"CompKnob", "Input", L::knobFrame(L::kInputKnobCentre), knob()},
        {"CompKnob", "Output", L::knobFrame(L::kOutputKnobCentre), knob()},
        {"CParamDisplay", "Input", L::kInputReadout, readout()},
        {"CParamDisplay", "Output", L::kOutputReadout, readout()},
        {"CParamDisplay", "Detector", L::kDetectorReadout, readout()},
        {"ModeSwitch", "Mode", L::kModeSwitch, {}},
    };
}

TEST(PanelDescription, EveryViewSitsWhereTheLayoutPutsIt)
{
    const std::vector<ExpectedView> expected = expectedViews();
    // With the count equal and each of the eleven distinct class-and-tag pairs found exactly once,
    // the description can hold no other view.
    ASSERT_EQ(generatedDescription().views.size(), expected.size());
    for (const ExpectedView& want : expected)
    {
        SCOPED_TRACE(std::string(want.viewClass) + " " + want.tag);
        const auto& views = generatedDescription().views;
        const auto matches = [&](const Attributes& view)
        { return view.at("class") == want.viewClass && view.at("control-tag") == want.tag; };
        // Exactly one match also means the find_if below never returns end.
        ASSERT_EQ(std::count_if(views.begin(), views.end(), matches), 1);
        const Attributes& view = *std::find_if(views.begin(), views.end(), matches);
        // Compared with ==, so the generator must write the layout's coordinates exactly, without
        // rounding.
        const NumberPair origin = parsePair(view.at("origin"));
        const NumberPair size = parsePair(view.at("size"));
        EXPECT_EQ(origin.first, want.rect.left);
        EXPECT_EQ(origin.second, want.rect.top);
        EXPECT_EQ(size.first, want.rect.width());
        EXPECT_EQ(size.second, want.rect.height());
        for (const auto& [name, value] : want.attributes)
        {
            // ASSERT stops the check before at() would throw on a missing attribute.
            ASSERT_EQ(view.count(name), 1u) << name;
            EXPECT_EQ(view.at(name), value) << name;
        }
    }
}

// The coarse grid holds both ends and 0 dB, so a coarse drag can land on
// each of them.
TEST(PanelDescription, CoarseKnobStepsMeetBothEndsAndTheCentre)
{
    EXPECT_GT(L::kKnobCoarseStep, 1);
    // Starting from step 0, multiples of the coarse step reach the last step only if the coarse
    // step divides kKnobSteps - 1. With 61 steps and a coarse step of 5, they run 0, 5, …, 60.
    EXPECT_EQ((L::kKnobSteps - 1) % L::kKnobCoarseStep, 0);
    EXPECT_EQ(Karsel::kCenterGainStep % L::kKnobCoarseStep, 0);
}

// Throws rather than return a reference past the end. EveryViewSitsWhereTheLayoutPutsIt checks
// that exactly one ModeSwitch exists.
const Attributes& modeSwitch()
{
    const auto& views = generatedDescription().views;
    const auto found =
        std::find_if(views.begin(), views.end(),
                     [](const Attributes& view) { return view.at("class") == "ModeSwitch"; });
    if (found == views.end())
        throw std::runtime_error("no ModeSwitch");
    return *found;
}

// Button i and LED i in the switch's own coordinates are the baked button
// face and LED socket i, in the order FAST, NORMAL, SLOW.
TEST(PanelDescription, ModeSwitchButtonsAndLEDsAreTheBakedOnes)
{
    const Attributes& view = modeSwitch();
    const NumberPair origin = parsePair(view.at("origin"));
    const NumberPair size = parsePair(view.at("size"));
    // Groups are separated by semicolons and given in the switch's own coordinates. Adding the
    // origin turns them into panel coordinates.
    const auto buttons = parseGroups(view.at("button-rects"));
    const auto leds = parseGroups(view.at("led-spots"));
    ASSERT_EQ(buttons.size(), static_cast<size_t>(L::kModeCount));
    ASSERT_EQ(leds.size(), static_cast<size_t>(L::kModeCount));
    constexpr int kGlow = 5; // the switch's glow rings around a lit LED
    for (int32_t i = 0; i < L::kModeCount; ++i)
    {
        SCOPED_TRACE(i);
        const L::Rect button = L::modeButton(i);
        ASSERT_EQ(buttons[i].size(), 4u);
        // Each button group is left, top, right, bottom, not a size. With origin (100, 40), the
        // group 2, 3, 30, 20 is the panel rectangle 102, 43, 130, 60.
        EXPECT_EQ(buttons[i][0] + origin.first, button.left);
        EXPECT_EQ(buttons[i][1] + origin.second, button.top);
        EXPECT_EQ(buttons[i][2] + origin.first, button.right);
        EXPECT_EQ(buttons[i][3] + origin.second, button.bottom);
        EXPECT_GE(buttons[i][0], 0.);
        EXPECT_LE(buttons[i][3], size.second);

        const L::Point led = L::modeLED(i);
        ASSERT_EQ(leds[i].size(), 3u);
        EXPECT_EQ(leds[i][0] + origin.first, led.x);
        EXPECT_EQ(leds[i][1] + origin.second, led.y);
        EXPECT_EQ(leds[i][2], L::kModeLEDRadius);
        const double reach = L::kModeLEDRadius + kGlow;
        // The glow is probed against the switch's top, left and right edges, not its bottom.
        EXPECT_GE(leds[i][1] - reach, 0.) << "the lit LED's glow stays inside the switch";
        EXPECT_GE(leds[i][0] - reach, 0.);
        EXPECT_LE(leds[i][0] + reach, size.first);
        if (i > 0)
        {
            // Also requires the buttons to run left to right in index order.
            EXPECT_LE(buttons[i - 1][2], buttons[i][0]) << "buttons do not overlap";
        }
    }
}

} // namespace
