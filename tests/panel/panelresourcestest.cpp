// The generated Resources folder against the layout it is drawn from: the
// bitmaps the UI description names, their 2x twins, the knob strip's
// frames, and the scales and hardware baked into the background where the
// views will sit.
#include "paneldescription.h"
#include "panelimage.h"
#include "panellayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

namespace L = Karsel::PanelLayout;
using namespace FenrowTest;

// Resolves a bitmap's name through the description's path attribute. at() throws for a name the
// description lacks.
std::string pathOf(const std::string& bitmap)
{
    return resourcePath(generatedDescription().bitmaps.at(bitmap).at("path"));
}

std::string twinOf(const std::string& bitmap)
{
    return bitmap + L::kHiDPISuffix;
}

// The name must be strictly longer than the suffix, so a name that is only the suffix is not a
// twin.
bool isTwin(const std::string& bitmap)
{
    const std::string suffix = L::kHiDPISuffix;
    return bitmap.size() > suffix.size() &&
           bitmap.compare(bitmap.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(PanelBitmaps, EveryBitmapTheDescriptionNamesIsInTheBundle)
{
    const PanelDescription& panel = generatedDescription();
    // Without this check, the loop below could pass with nothing to check.
    ASSERT_FALSE(panel.bitmaps.empty());
    for (const auto& [name, attributes] : panel.bitmaps)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(attributes.count("path"), 1u);
        EXPECT_TRUE(PanelImage(resourcePath(attributes.at("path"))).loaded());
    }

    // The template view is added because it carries the background bitmap.
    std::vector<Attributes> users = panel.views;
    users.push_back(panel.templateView);
    int bitmapUsers = 0;
    for (const Attributes& view : users)
    {
        if (view.count("bitmap") == 0)
            continue;
        ++bitmapUsers;
        EXPECT_EQ(panel.bitmaps.count(view.at("bitmap")), 1u) << view.at("bitmap");
        EXPECT_FALSE(isTwin(view.at("bitmap"))) << "views name the 1x bitmap";
    }
    EXPECT_EQ(bitmapUsers, 3) << "the background and the two knobs";
}

TEST(PanelBitmaps, EveryBitmapHasATwinOfExactlyTwiceItsSize)
{
    int pairs = 0;
    for (const auto& [name, attributes] : generatedDescription().bitmaps)
    {
        SCOPED_TRACE(name);
        // A twin is only checked for its 1x partner. The size and frame comparison runs once, from
        // the 1x side.
        if (isTwin(name))
        {
            EXPECT_EQ(generatedDescription().bitmaps.count(name.substr(0, name.size() - 3)), 1u);
            continue;
        }
        ASSERT_EQ(generatedDescription().bitmaps.count(twinOf(name)), 1u);
        const PanelImage one(pathOf(name));
        const PanelImage two(pathOf(twinOf(name)));
        ASSERT_TRUE(one.loaded() && two.loaded());
        EXPECT_EQ(two.width(), 2 * one.width());
        EXPECT_EQ(two.height(), 2 * one.height());
        // the twin describes the same frames, in the same view units
        Attributes oneFrames = attributes;
        Attributes twoFrames = generatedDescription().bitmaps.at(twinOf(name));
        for (Attributes* frames : {&oneFrames, &twoFrames})
        {
            frames->erase("name");
            frames->erase("path");
        }
        EXPECT_EQ(oneFrames, twoFrames);
        ++pairs;
    }
    // The background and the knob strip.
    EXPECT_EQ(pairs, 2);
}

TEST(PanelBitmaps, BackgroundIsTheTemplateSize)
{
    const Attributes& view = generatedDescription().templateView;
    ASSERT_EQ(view.at("bitmap"), L::kBackgroundBitmap);
    const NumberPair size = parsePair(view.at("size"));
    EXPECT_EQ(size.first, L::kPanelWidth);
    EXPECT_EQ(size.second, L::kPanelHeight);
    const PanelImage background(pathOf(L::kBackgroundBitmap));
    // The 1x background holds one pixel per view unit.
    EXPECT_EQ(background.width(), L::kPanelWidth);
    EXPECT_EQ(background.height(), L::kPanelHeight);
}

// ---------------------------------------------------------------------------

class KnobStrip : public testing::TestWithParam<const char*>
{
protected:
    // Members initialise in declaration order, and the code relies on it: strip reads name and
    // frame reads scale. Moving a line above the one it depends on would use an unset value.
    const std::string name = GetParam();
    const PanelImage strip{pathOf(name)};
    const double scale = isTwin(name) ? L::kHiDPIScale : 1.;
    // Frame edge in strip pixels. For example, a 40-unit frame is 80 pixels in the 2x strip.
    const int frame = static_cast<int>(L::kKnobFrameSize * scale);

    // A point of step `step`'s frame, given in view units from the knob's
    // centre, as pixel coordinates of the strip.
    Pixel atStep(int32_t step, double dx, double dy) const
    {
        // Frames are stacked top to bottom, one per step. For example, step 2 with a 40-unit
        // frame, scale 2 and no offset probes pixel (40, 200).
        return strip.at((L::kKnobFrameSize / 2. + dx) * scale,
                        (step * L::kKnobFrameSize + L::kKnobFrameSize / 2. + dy) * scale);
    }
};

TEST_P(KnobStrip, HoldsOneFrameOfTheViewsSizePerStep)
{
    const Attributes& attributes = generatedDescription().bitmaps.at(name);
    EXPECT_EQ(attributes.at("multiframe-num-frames"), std::to_string(L::kKnobSteps));
    const NumberPair frameSize = parsePair(attributes.at("multiframe-size"));
    EXPECT_EQ(frameSize.first, L::kKnobFrameSize);
    EXPECT_EQ(frameSize.second, L::kKnobFrameSize);
    EXPECT_EQ(attributes.at("mulitframe-frames-per-row"), "1");

    ASSERT_TRUE(strip.loaded());
    EXPECT_EQ(strip.width(), frame);
    EXPECT_EQ(strip.height(), frame * L::kKnobSteps);

    int knobs = 0;
    for (const Attributes& view : generatedDescription().views)
    {
        if (view.at("class") != "CompKnob")
            continue;
        ++knobs;
        EXPECT_EQ(view.at("bitmap"), L::kKnobBitmap);
        EXPECT_EQ(view.at("step-count"), std::to_string(L::kKnobSteps));
        const NumberPair size = parsePair(view.at("size"));
        EXPECT_EQ(size.first, frameSize.first);
        EXPECT_EQ(size.second, frameSize.second);
    }
    EXPECT_EQ(knobs, 2);
}

TEST_P(KnobStrip, EveryFrameIsAKnobOnClearGroundAndDiffersFromTheNext)
{
    ASSERT_EQ(strip.height(), frame * L::kKnobSteps);
    for (int32_t step = 0; step < L::kKnobSteps; ++step)
    {
        SCOPED_TRACE(step);
        // One unit in from the frame's corners, so the probes stay in this frame rather than the
        // next.
        const double corner = L::kKnobFrameSize / 2. - 1.;
        EXPECT_EQ(atStep(step, 0., 0.).alpha, 255.);
        EXPECT_EQ(atStep(step, -corner, -corner).alpha, 0.);
        EXPECT_EQ(atStep(step, corner, corner).alpha, 0.);
        if (step + 1 < L::kKnobSteps)
        {
            // A byte comparison, so two neighbouring frames must differ in at least one pixel.
            EXPECT_FALSE(strip.sameArea(0, step * frame, 0, (step + 1) * frame, frame, frame));
        }
    }
}

// The white mark of frame s points where the dial's tick for step s is.
TEST_P(KnobStrip, MarkPointsAtTheDialPositionOfItsStep)
{
    ASSERT_EQ(strip.height(), frame * L::kKnobSteps);
    // Midway along the mark, between its inner and outer radius.
    const double radius = (L::kKnobMarkInner + L::kKnobMarkOuter) / 2.;
    for (int32_t step = 0; step < L::kKnobSteps; ++step)
    {
        SCOPED_TRACE(step);
        // The mark must be lit at its own angle and dark 15 degrees either side and opposite, so
        // it is narrow and single.
        for (const double offset : {0., 15., -15., 180.})
        {
            // Angles run clockwise from straight up, because y grows downwards: 0 degrees gives
            // (0, -radius) and 90 gives (radius, 0).
            const double a = (L::knobStepDegrees(step) + offset) * 3.14159265358979 / 180.;
            const double luminance =
                atStep(step, radius * std::sin(a), -radius * std::cos(a)).luminance();
            if (offset == 0.)
            {
                EXPECT_GT(luminance, 200.);
            }
            else
            {
                EXPECT_LT(luminance, 90.) << "at " << offset << " degrees from the mark";
            }
        }
    }
}

// The 1x strip and its twin, which the name generator labels 1x and 2x.
INSTANTIATE_TEST_SUITE_P(AtBothScales, KnobStrip, testing::Values(L::kKnobBitmap, "knob#2x"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return isTwin(info.param) ? std::string("2x") : std::string("1x"); });

// ---------------------------------------------------------------------------
// The baked scales, probed in the 2x background where a one-unit tick
// covers whole pixels.

class BakedPanel : public testing::Test
{
protected:
    const PanelImage background{pathOf(twinOf(L::kBackgroundBitmap))};
    const double scale = L::kHiDPIScale;

    // Takes view units and scales them to 2x pixels.
    double luminance(double x, double y) const
    {
        return background.at(x * scale, y * scale).luminance();
    }
};

struct LevelScale
{
    const char* name;
    L::Rect left;  // the pair's left meter
    L::Rect right; // and its right one
    double side;   // -1: scale on the left, +1: on the right
};

TEST_F(BakedPanel, LevelTicksSitOnTheMarks)
{
    ASSERT_TRUE(background.loaded());
    const LevelScale scales[] = {
        {"input", L::kInputMeterL, L::kInputMeterR, -1.},
        {"output", L::kOutputMeterL, L::kOutputMeterR, 1.},
    };
    for (const LevelScale& scale : scales)
    {
        // The scale sits outside the pair: left of the left meter for input, and right of the
        // right meter for output.
        const double edge = scale.side < 0. ? scale.left.left : scale.right.right;
        // Tick centre beyond the bezel and the gap. With edge 50, side -1, bezel 3, gap 2 and
        // length 6, this is 50 - 8 = 42.
        const double tickX =
            edge + scale.side * (L::kLevelBezel + L::kTickGap + L::kTickLength / 2.);
        for (int32_t i = 0; i < L::kLevelMarkCount; ++i)
        {
            SCOPED_TRACE(std::string(scale.name) + " mark " + std::to_string(i));
            const double y = L::levelMarkY(i);
            // a tick one unit wide centred on the mark, plate half a segment away
            EXPECT_GT(luminance(tickX, y), 140.);
            EXPECT_GT(luminance(tickX, y - 0.5), 140.);
            EXPECT_LT(luminance(tickX, y + 1.5), 90.);
            EXPECT_LT(luminance(tickX, y - 2.), 90.);
        }
    }
}

TEST_F(BakedPanel, ReductionTicksSitOnTheMarks)
{
    ASSERT_TRUE(background.loaded());
    // Above the meter: its top less the bezel, the gap and half a tick.
    const double tickY =
        L::kReductionMeter.top - L::kReductionBezel - L::kTickGap - L::kTickLength / 2.;
    for (int32_t k = 0; k < L::kReductionMarkCount; ++k)
    {
        SCOPED_TRACE(k);
        const double x = L::reductionMarkX(k);
        EXPECT_GT(luminance(x, tickY), 120.);
        EXPECT_GT(luminance(x - 0.5, tickY), 120.);
        EXPECT_LT(luminance(x + 1.5, tickY), 90.);
        EXPECT_LT(luminance(x - 2., tickY), 90.);
    }
}

// The meters fill their own rectangles; the background holds their dark
// windows there, and the sockets of the mode switch's LEDs.
TEST_F(BakedPanel, WindowsLieUnderTheMetersAndSocketsUnderTheLEDs)
{
    ASSERT_TRUE(background.loaded());
    for (const L::Rect& meter :
         {L::kInputMeterL, L::kInputMeterR, L::kOutputMeterL, L::kOutputMeterR, L::kReductionMeter})
    {
        // Probes near the bottom-left corner, near the top-right corner and at the centre, each
        // corner probe one unit inside the meter.
        EXPECT_LT(luminance(meter.left + 1., meter.bottom - 1.), 25.);
        EXPECT_LT(luminance(meter.right - 1., meter.top + 1.), 25.);
        EXPECT_LT(luminance(meter.centreX(), meter.centreY()), 25.);
    }
    for (int32_t i = 0; i < L::kModeCount; ++i)
    {
        const L::Point led = L::modeLED(i);
        // The socket must be dark at its centre and rim, with brighter plate six units past the
        // rim.
        EXPECT_LT(luminance(led.x, led.y), 30.) << "LED " << i;
        EXPECT_LT(luminance(led.x + L::kModeLEDRadius, led.y), 30.) << "LED " << i;
        EXPECT_GT(luminance(led.x + L::kModeLEDRadius + 6., led.y), 35.)
            << "plate beside LED " << i;
    }
}

} // namespace
