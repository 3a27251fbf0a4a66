// The meter scales of the layout (which the generator bakes into the
// background) against the LED meter itself: each mark on the edge of the
// segment that the meter's law makes it stand for, and reading the value
// that lights the meter up to that edge.
#include "panellayout.h"

#include "ledmeterview.h"
#include "meterlaw.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

namespace L = Karsel::PanelLayout;
using Karsel::LEDMeterView;

VSTGUI::CRect viewRect(const L::Rect& r)
{
    return VSTGUI::CRect(r.left, r.top, r.right, r.bottom);
}

// The level law's normalised value for a level in dB.
float levelValue(double db)
{
    return static_cast<float>((db - Karsel::kMeterFloorDb) / Karsel::kMeterRangeDb);
}

struct LevelMeterCase
{
    const char* name;
    L::Rect rect;
};

class LevelScale : public testing::TestWithParam<LevelMeterCase>
{
protected:
    LEDMeterView meter{viewRect(GetParam().rect)};

    void SetUp() override
    {
        meter.numSegments = L::kLevelSegments;
        meter.segmentGap = L::kLevelSegmentGap;
        meter.horizontal = false;
        meter.inverted = false;
        meter.reductionScheme = false;
    }
};

// Mark i reads -48 + 4 i dB, a whole number, and sits on the lower edge of
// segment i; the last, 0 dB, on the lower edge of the top segment.
TEST_P(LevelScale, MarksSitOnTheLowerEdgesOfTheirSegments)
{
    ASSERT_EQ(L::kLevelMarkCount, meter.numSegments);
    for (int32_t i = 0; i < L::kLevelMarkCount; ++i)
    {
        SCOPED_TRACE("mark " + std::to_string(i));
        EXPECT_EQ(L::levelMarkDb(i), -48. + 4. * i);
        const VSTGUI::CRect segment = meter.getSegmentRect(i);
        EXPECT_DOUBLE_EQ(L::levelMarkY(i), segment.bottom);
        EXPECT_EQ(segment.left, GetParam().rect.left);
        EXPECT_EQ(segment.right, GetParam().rect.right);
    }
    EXPECT_DOUBLE_EQ(meter.getSegmentRect(L::kLevelSegments - 1).top, GetParam().rect.top);
}

// A level on a mark lights the segment whose lower edge the mark is; a
// level just below it does not. The top segment lights only above 0 dB.
TEST_P(LevelScale, LevelOfAMarkLightsTheMeterUpToThatMark)
{
    for (int32_t i = 0; i < L::kLevelMarkCount; ++i)
    {
        SCOPED_TRACE("mark " + std::to_string(i));
        const double db = L::levelMarkDb(i);
        const bool top = i == L::kLevelSegments - 1;
        meter.setValueNormalized(levelValue(db + 0.001));
        EXPECT_EQ(meter.getLitSegmentCount(), i + 1);
        meter.setValueNormalized(levelValue(db - 0.001));
        EXPECT_EQ(meter.getLitSegmentCount(), i);
        if (!top)
        {
            meter.setValueNormalized(levelValue(db));
            EXPECT_EQ(meter.getLitSegmentCount(), i + 1) << "exactly on the mark";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevelMeter, LevelScale,
                         testing::Values(LevelMeterCase{"InputL", L::kInputMeterL},
                                         LevelMeterCase{"InputR", L::kInputMeterR},
                                         LevelMeterCase{"OutputL", L::kOutputMeterL},
                                         LevelMeterCase{"OutputR", L::kOutputMeterR}),
                         [](const testing::TestParamInfo<LevelMeterCase>& info)
                         { return std::string(info.param.name); });

class ReductionScale : public testing::Test
{
protected:
    LEDMeterView meter{viewRect(L::kReductionMeter)};

    void SetUp() override
    {
        meter.numSegments = L::kReductionSegments;
        meter.segmentGap = L::kReductionSegmentGap;
        meter.horizontal = true;
        meter.inverted = L::kReductionInverted;
        meter.reductionScheme = true;
    }
};

// Mark k reads 2 k dB and sits where k lit segments end: mark 0 at the
// start of segment 0, which lies at the right, mark k at the far (left)
// edge of segment k - 1.
TEST_F(ReductionScale, MarksSitAtTheEndsOfTheLitBars)
{
    ASSERT_EQ(L::kReductionMarkCount, meter.numSegments + 1);
    EXPECT_DOUBLE_EQ(L::reductionMarkX(0), meter.getSegmentRect(0).right);
    EXPECT_DOUBLE_EQ(L::reductionMarkX(0), L::kReductionMeter.right);
    for (int32_t k = 1; k < L::kReductionMarkCount; ++k)
    {
        SCOPED_TRACE("mark " + std::to_string(k));
        EXPECT_DOUBLE_EQ(L::reductionMarkX(k), meter.getSegmentRect(k - 1).left);
        EXPECT_LT(meter.getSegmentRect(k - 1).left, meter.getSegmentRect(k - 1).right);
    }
    EXPECT_DOUBLE_EQ(L::reductionMarkX(L::kReductionSegments), L::kReductionMeter.left);
    for (int32_t k = 0; k < L::kReductionMarkCount; ++k)
        EXPECT_EQ(L::reductionMarkDb(k), 2. * k);
}

// The gain-reduction value of a mark's reading lights exactly as many
// segments as end at that mark; a segment more lights half a segment on.
TEST_F(ReductionScale, ReductionOfAMarkLightsTheMeterUpToThatMark)
{
    const double perSegment = Karsel::kGainReductionRangeDb / L::kReductionSegments;
    for (int32_t k = 0; k < L::kReductionMarkCount; ++k)
    {
        SCOPED_TRACE("mark " + std::to_string(k));
        const double db = L::reductionMarkDb(k);
        meter.setValueNormalized(static_cast<float>(db / Karsel::kGainReductionRangeDb));
        EXPECT_EQ(meter.getLitSegmentCount(), k);
        if (k < L::kReductionSegments)
        {
            meter.setValueNormalized(
                static_cast<float>((db + 0.6 * perSegment) / Karsel::kGainReductionRangeDb));
            EXPECT_EQ(meter.getLitSegmentCount(), k + 1);
        }
    }
}

} // namespace
