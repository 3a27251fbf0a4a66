// The LED meter: lit segments in both schemes, segment colours and
// rectangles, and what draw hands the draw context, in order.
#include "ledmeterview.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/platform/common/recordingdrawdevice.h"
#include "vstgui/uidescription/uiattributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace VSTGUI;
using Karsel::LEDMeterView;
using Karsel::litSegmentsForMeterValue;

// These colours are the defaults the meter is expected to have.
const CColor kGreen{0, 255, 0, 255};
const CColor kYellow{255, 255, 0, 255};
const CColor kRed{255, 0, 0, 255};
const CColor kAmber{255, 176, 26, 255};

// The default size is a tall 20 x 200 strip.
SharedPointer<LEDMeterView> makeMeter(const CRect& size = CRect(0, 0, 20, 200))
{
    return makeOwned<LEDMeterView>(size);
}

TEST(LEDMeterViewTest, ANewMeterHasTheDefaults)
{
    const auto meter = makeMeter(CRect(1, 2, 3, 4));
    EXPECT_EQ(meter->getViewSize(), CRect(1, 2, 3, 4));
    EXPECT_EQ(meter->numSegments, 12);
    EXPECT_EQ(meter->segmentGap, 2.0);
    EXPECT_TRUE(meter->horizontal);
    EXPECT_FALSE(meter->inverted);
    EXPECT_FALSE(meter->reductionScheme);
    EXPECT_EQ(meter->reductionOnColor, kAmber);
    EXPECT_EQ(meter->reductionOffColor, CColor(44, 31, 8, 255));
    EXPECT_EQ(meter->backgroundColor, CColor(0, 0, 0, 255));
    EXPECT_EQ(meter->glowSize, 3);
    EXPECT_EQ(meter->glowAlpha, 42);
    EXPECT_EQ(meter->lowOnColor, kGreen);
    EXPECT_EQ(meter->lowOffColor, CColor(10, 42, 10, 255));
    EXPECT_EQ(meter->midOnColor, kYellow);
    EXPECT_EQ(meter->midOffColor, CColor(42, 42, 10, 255));
    EXPECT_EQ(meter->highOnColor, kRed);
    EXPECT_EQ(meter->highOffColor, CColor(42, 10, 10, 255));
    EXPECT_FALSE(meter->wantsFocus());
    EXPECT_EQ(meter->getTag(), -1);
    EXPECT_EQ(meter->getListener(), nullptr);
    EXPECT_EQ(meter->getBackground(), nullptr);
}

// The dB notes fit dB = 84 x value - 72. Segment edges lie at -48 + i x 48 / (n - 1) dB: a lower
// segment lights when the level is at or above its edge, and the top segment lights only above 0
// dB. With 12 segments, -30 dB gives (-30 + 48) / (48 / 11) = 4.125, so edges 0 to 4 lie at or
// below it and 5 light.
TEST(LEDMeterViewTest, LitSegmentsOfTheLevelScheme)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float value;
        int32_t segments;
        int32_t lit;
    } cases[] = {
        {0.2857143f, 12, 1},  // -47.999999 dB
        {0.2855952f, 12, 0},  // -48.01 dB
        {0.5f, 12, 5},        // -30 dB
        {0.8571428f, 12, 11}, // just below 0 dB
        {0.8571429f, 12, 12}, // just above
        {1.0f, 12, 12},       // +12 dB
        {1.5f, 12, 12},
        {0.000001f, 12, 0},
        {0.0000005f, 12, 0},
        {0.f, 12, 0},
        {-0.5f, 12, 0},
        {nan, 12, 0},
        // a dB value exactly on a lower edge lights that segment: with 9
        // segments the edges lie 6 dB apart and -30 dB is the fourth
        {0.5f, 9, 4},
        {std::nextafter(0.5f, 0.f), 9, 3},
        // one segment: only above 0 dB
        {0.8571428f, 1, 0},
        {0.8571429f, 1, 1},
        // two: the bottom one from -48 dB, the top one above 0 dB
        {0.2855952f, 2, 0},
        {0.2857143f, 2, 1},
        {0.8571428f, 2, 1},
        {0.8571429f, 2, 2},
        // no segments
        {1.0f, 0, 0},
        {1.0f, -3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value << " with " << c.segments << " segments");
        EXPECT_EQ(litSegmentsForMeterValue(c.value, c.segments), c.lit);
        // the view reads its control value through the same law
        const auto meter = makeMeter();
        meter->numSegments = c.segments;
        meter->setValue(c.value);
        const float stored = meter->getValueNormalized();
        EXPECT_EQ(meter->getLitSegmentCount(), litSegmentsForMeterValue(stored, c.segments));
    }
}

TEST(LEDMeterViewTest, LitSegmentsOfTheReductionScheme)
{
    const struct
    {
        float value;
        int32_t segments;
        int32_t lit;
    } cases[] = {
        {0.04f, 12, 0},  {0.0417f, 12, 1}, {0.5f, 12, 6}, {0.95f, 12, 11},
        {0.96f, 12, 12}, {1.0f, 12, 12},   {0.f, 12, 0},  {0.4999f, 1, 0},
        {0.5f, 1, 1},    {1.0f, 0, 0},     {1.0f, -3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value << " with " << c.segments << " segments");
        const auto meter = makeMeter();
        meter->reductionScheme = true;
        meter->numSegments = c.segments;
        meter->setValue(c.value);
        EXPECT_EQ(meter->getLitSegmentCount(), c.lit);
    }
}

// The top segment is red. Every other segment is yellow when its upper edge lies above -12 dB and
// green otherwise. With 12 segments 4.36 dB apart, segment 8 ends at -8.7 dB and is yellow, which
// gives 8 green, 3 yellow and 1 red. The reduction scheme colours every segment amber.
TEST(LEDMeterViewTest, SegmentColoursFollowTheDbZones)
{
    const struct
    {
        int32_t segments;
        bool reduction;
        int32_t green, yellow, red, amber;
    } cases[] = {
        {12, false, 8, 3, 1, 0}, {13, false, 9, 3, 1, 0}, {1, false, 0, 0, 1, 0},
        {2, false, 0, 1, 1, 0},  {12, true, 0, 0, 0, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.segments << " segments, reduction " << c.reduction);
        const auto meter = makeMeter();
        meter->numSegments = c.segments;
        meter->reductionScheme = c.reduction;
        int32_t green = 0, yellow = 0, red = 0, amber = 0;
        CColor previous = kGreen;
        for (int32_t i = 0; i < c.segments; ++i)
        {
            const CColor on = meter->getSegmentOnColor(i);
            const CColor off = meter->getSegmentOffColor(i);
            green += on == kGreen;
            yellow += on == kYellow;
            red += on == kRed;
            amber += on == kAmber;
            // each zone has its own off colour
            const CColor zoneOff = on == kGreen    ? meter->lowOffColor
                                   : on == kYellow ? meter->midOffColor
                                   : on == kRed    ? meter->highOffColor
                                                   : meter->reductionOffColor;
            EXPECT_EQ(off, zoneOff) << "segment " << i;
            // the zones run bottom to top
            EXPECT_FALSE(previous == kRed && on != kRed);
            previous = on;
        }
        EXPECT_EQ(green, c.green);
        EXPECT_EQ(yellow, c.yellow);
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(amber, c.amber);
    }
    // with 13 segments the ninth one's upper edge lies exactly at -12 dB: green
    const auto meter = makeMeter();
    meter->numSegments = 13;
    EXPECT_EQ(meter->getSegmentOnColor(8), kGreen);
    EXPECT_EQ(meter->getSegmentOnColor(9), kYellow);
}

// The segment length is (length - 11 gaps) / 12. Vertically that is (200 - 22) / 12 = 14.8333,
// with segment 0 at the bottom from 185.1667; horizontally it is (120 - 22) / 12 = 8.1667 from the
// left. Inverting swaps the ends.
TEST(LEDMeterViewTest, SegmentRectanglesFillTheViewAlongItsLength)
{
    const struct
    {
        CRect view;
        bool horizontal;
        bool inverted;
        int32_t index;
        CRect expected;
    } cases[] = {
        {{0, 0, 20, 200}, false, false, 0, {0, 185.1666667, 20, 200}},
        {{0, 0, 20, 200}, false, false, 11, {0, 0, 20, 14.8333333}},
        {{0, 0, 20, 200}, false, false, 1, {0, 168.3333333, 20, 183.1666667}},
        {{0, 0, 20, 200}, false, true, 0, {0, 0, 20, 14.8333333}},
        {{0, 0, 20, 200}, false, true, 11, {0, 185.1666667, 20, 200}},
        {{10, 5, 130, 25}, true, false, 0, {10, 5, 18.1666667, 25}},
        {{10, 5, 130, 25}, true, false, 11, {121.8333333, 5, 130, 25}},
        {{10, 5, 130, 25}, true, true, 0, {121.8333333, 5, 130, 25}},
        {{10, 5, 130, 25}, true, true, 11, {10, 5, 18.1666667, 25}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "horizontal " << c.horizontal << " inverted "
                                          << c.inverted << " segment " << c.index);
        const auto meter = makeMeter(c.view);
        meter->horizontal = c.horizontal;
        meter->inverted = c.inverted;
        const CRect r = meter->getSegmentRect(c.index);
        EXPECT_NEAR(r.left, c.expected.left, 1e-6);
        EXPECT_NEAR(r.top, c.expected.top, 1e-6);
        EXPECT_NEAR(r.right, c.expected.right, 1e-6);
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-6);
    }
    // a negative gap makes neighbours overlap by its size
    const auto meter = makeMeter(CRect(0, 0, 100, 10));
    meter->numSegments = 4;
    meter->segmentGap = -2.;
    EXPECT_NEAR(meter->getSegmentRect(0).right - meter->getSegmentRect(1).left, 2., 1e-9);
}

// What one draw call hands the device, in order.
struct DrawnMeter
{
    // The device is declared before the context, so it is built before the context's constructor
    // takes it and is destroyed after the context.
    explicit DrawnMeter(LEDMeterView& meter) : context(device, CRect(0, 0, 400, 400))
    {
        meter.draw(&context);
    }
    const std::vector<RecordingDrawDevice::Record>& records() const { return device.getRecords(); }

    RecordingDrawDevice device;
    CDrawContext context;
};

// 0.35714287 x 84 - 72 = -42 dB lies above the edges at -48 and -43.6, so two segments light.
TEST(LEDMeterViewTest, DrawsBackgroundGlowThenSegments)
{
    const auto meter = makeMeter(CRect(10, 5, 130, 25));
    // -42 dB lights the two bottom segments
    meter->setValue(0.35714287f);
    ASSERT_EQ(meter->getLitSegmentCount(), 2);
    meter->setDirty(true);
    const DrawnMeter drawn(*meter);
    const auto& records = drawn.records();
    // The draw makes one background rectangle, three glow rings for each lit segment and twelve
    // segment rectangles, all as filled rectangles.
    ASSERT_EQ(records.size(), 1u + 2u * 3u + 12u);
    for (const auto& r : records)
    {
        EXPECT_EQ(r.op, RecordingDrawDevice::Op::Rect);
        EXPECT_EQ(r.style, kDrawFilled);
    }
    EXPECT_EQ(records[0].rect, CRect(10, 5, 130, 25));
    EXPECT_EQ(records[0].paint.fillColor, CColor(0, 0, 0, 255));

    // rings 3, 2 and 1 pixels out, faintest first, in the on colour's RGB
    const uint8_t alphas[] = {10, 21, 31};
    for (int32_t segment = 0; segment < 2; ++segment)
    {
        const CRect r = meter->getSegmentRect(segment);
        for (int32_t ring = 0; ring < 3; ++ring)
        {
            const auto& record = records[1 + segment * 3 + ring];
            // k is the ring's distance out, from 3 down to 1. Ring alphas fit glowAlpha x j /
            // (glowSize + 1) truncated: 42 x 1 / 4 = 10.5, giving 10.
            const CCoord k = 3 - ring;
            EXPECT_EQ(record.rect, CRect(r.left - k, r.top - k, r.right + k, r.bottom + k));
            EXPECT_EQ(record.paint.fillColor, CColor(0, 255, 0, alphas[ring]));
        }
    }
    for (int32_t i = 0; i < 12; ++i)
    {
        // Segment rectangles start after the background and the 2 x 3 rings, at index 7.
        const auto& record = records[7 + i];
        EXPECT_EQ(record.rect, meter->getSegmentRect(i));
        EXPECT_EQ(record.paint.fillColor,
                  i < 2 ? meter->getSegmentOnColor(i) : meter->getSegmentOffColor(i));
    }
    EXPECT_EQ(records[7 + 11].paint.fillColor, meter->highOffColor);
    // Drawing clears the dirty flag that was set before it.
    EXPECT_FALSE(meter->isDirty());
}

// Reduction scheme, 2 segments, 0.5: round(1.0) lights one segment, so there are 1 + ring count +
// 2 records. A zero or negative glow size draws no rings, and with size 4 at alpha 255 the rings
// are 255 x j / 5.
TEST(LEDMeterViewTest, GlowFollowsItsSizeAndAlpha)
{
    const struct
    {
        int32_t glowSize;
        uint8_t glowAlpha;
        std::vector<uint8_t> alphas;
    } cases[] = {
        {3, 42, {10, 21, 31}},         {1, 42, {21}}, {0, 42, {}}, {-2, 42, {}},
        {4, 255, {51, 102, 153, 204}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.glowSize);
        const auto meter = makeMeter();
        meter->reductionScheme = true;
        meter->numSegments = 2;
        meter->glowSize = c.glowSize;
        meter->glowAlpha = c.glowAlpha;
        meter->setValue(0.5f);
        const DrawnMeter drawn(*meter);
        const auto& records = drawn.records();
        ASSERT_EQ(records.size(), 1u + c.alphas.size() + 2u);
        for (size_t i = 0; i < c.alphas.size(); ++i)
            EXPECT_EQ(records[1 + i].paint.fillColor, CColor(255, 176, 26, c.alphas[i]));
    }
}

// With no segments, or a negative count, only the background rectangle over the view is drawn, and
// nothing is lit.
TEST(LEDMeterViewTest, NoSegmentsDrawOnlyTheBackground)
{
    for (const int32_t segments : {0, -3})
    {
        const auto meter = makeMeter();
        meter->numSegments = segments;
        meter->setValue(1.f);
        const DrawnMeter drawn(*meter);
        ASSERT_EQ(drawn.records().size(), 1u);
        EXPECT_EQ(drawn.records()[0].rect, meter->getViewSize());
    }
}

// A broken segment count near 2^31 would loop billions of times: the lit
// count and the drawing stop at 4096 segments, the field keeps its value.
TEST(LEDMeterViewTest, HugeSegmentCountsAreDrawnAsTheLargestMeter)
{
    // The meter is horizontal by default and 20 wide, so the last drawn segment should end at x =
    // 20.
    const auto meter = makeMeter();
    meter->numSegments = std::numeric_limits<int32_t>::max();
    meter->setValue(1.f);
    EXPECT_EQ(meter->getLitSegmentCount(), LEDMeterView::kMaxSegments);
    EXPECT_EQ(litSegmentsForMeterValue(0.5f, std::numeric_limits<int32_t>::max()),
              litSegmentsForMeterValue(0.5f, LEDMeterView::kMaxSegments));
    meter->glowSize = 0;
    const DrawnMeter drawn(*meter);
    EXPECT_EQ(drawn.records().size(), 1u + LEDMeterView::kMaxSegments);
    // the drawn segments still reach the view's far end
    EXPECT_NEAR(drawn.records().back().rect.right, 20., 1e-6);
    EXPECT_EQ(meter->numSegments, std::numeric_limits<int32_t>::max());

    meter->reductionScheme = true;
    EXPECT_EQ(meter->getLitSegmentCount(), LEDMeterView::kMaxSegments);
}

// Every public field is set away from its default, so a field newCopy drops shows up as a default
// value in the copy.
TEST(LEDMeterViewTest, ACopyCarriesEveryField)
{
    const auto meter = makeMeter(CRect(5, 6, 25, 206));
    meter->numSegments = 20;
    meter->segmentGap = 3.5;
    meter->horizontal = false;
    meter->inverted = true;
    meter->reductionScheme = true;
    meter->reductionOnColor = CColor(1, 2, 3, 4);
    meter->reductionOffColor = CColor(5, 6, 7, 8);
    meter->backgroundColor = CColor(9, 10, 11, 12);
    meter->glowSize = 7;
    meter->glowAlpha = 99;
    meter->lowOnColor = CColor(13, 14, 15, 16);
    meter->lowOffColor = CColor(17, 18, 19, 20);
    meter->midOnColor = CColor(21, 22, 23, 24);
    meter->midOffColor = CColor(25, 26, 27, 28);
    meter->highOnColor = CColor(29, 30, 31, 32);
    meter->highOffColor = CColor(33, 34, 35, 36);
    meter->setTag(4);
    meter->setValue(0.25f);

    const auto copy = owned(dynamic_cast<LEDMeterView*>(meter->newCopy()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getViewSize(), CRect(5, 6, 25, 206));
    EXPECT_EQ(copy->getTag(), 4);
    EXPECT_FLOAT_EQ(copy->getValue(), 0.25f);
    EXPECT_EQ(copy->numSegments, 20);
    EXPECT_EQ(copy->segmentGap, 3.5);
    EXPECT_FALSE(copy->horizontal);
    EXPECT_TRUE(copy->inverted);
    EXPECT_TRUE(copy->reductionScheme);
    EXPECT_EQ(copy->reductionOnColor, CColor(1, 2, 3, 4));
    EXPECT_EQ(copy->reductionOffColor, CColor(5, 6, 7, 8));
    EXPECT_EQ(copy->backgroundColor, CColor(9, 10, 11, 12));
    EXPECT_EQ(copy->glowSize, 7);
    EXPECT_EQ(copy->glowAlpha, 99);
    EXPECT_EQ(copy->lowOnColor, CColor(13, 14, 15, 16));
    EXPECT_EQ(copy->lowOffColor, CColor(17, 18, 19, 20));
    EXPECT_EQ(copy->midOnColor, CColor(21, 22, 23, 24));
    EXPECT_EQ(copy->midOffColor, CColor(25, 26, 27, 28));
    EXPECT_EQ(copy->highOnColor, CColor(29, 30, 31, 32));
    EXPECT_EQ(copy->highOffColor, CColor(33, 34, 35, 36));
    EXPECT_FALSE(copy->wantsFocus());
}

} // namespace
