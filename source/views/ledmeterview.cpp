/*
 * Implements a segmented LED meter control that draws its normalised value, and the creator that
 * builds it from a UI description. The value is shown in one of two schemes. The level scheme
 * turns the value into decibels and lights segments through litSegmentsForMeterValue, coloured
 * low, mid and high by position. The reduction scheme lights the rounded fraction of segments in a
 * single colour pair. draw fills the background, paints glow rings around the lit segments and
 * then every segment on top, placing each one with getSegmentRect. The creator copies attributes
 * into the public fields and writes them back as text.
 */
#include "ledmeterview.h"

#include "customviews.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace Karsel
{

using namespace VSTGUI;

namespace
{

// The level meter law maps -72..+12 dBFS onto 0..1; the bar spans -48..0 dB
// below its top segment.
constexpr double kMeterRangeDb = 84.0;
// Added to the value as the lowest dB: a value of 0.5 gives 0.5 * 84 - 72 = -30 dB.
constexpr double kMeterFloorDb = -72.0;
constexpr double kBarRangeDb = 48.0;
// Lowers each edge a little, so a dB value that rounding leaves just under an edge still lights
// that segment.
constexpr double kEdgeToleranceDb = 0.000000001;
// Segments whose upper edge lies above -12 dB are mid (yellow).
constexpr double kMidZoneDb = -11.999999999;

// Whole numbers without a point ("2"); others with as few digits as give
// back the same value.
std::string gapText(double gap)
{
    std::ostringstream stream;
    // The classic locale keeps locale-specific digit grouping and decimal marks out of the text.
    stream.imbue(std::locale::classic());
    // isfinite sends NaN and infinities to the digit search, because floor(inf) == inf would
    // otherwise pass this test.
    if (std::isfinite(gap) && std::floor(gap) == gap)
    {
        stream << std::fixed << std::setprecision(0) << gap;
        return stream.str();
    }
    // Returns the text of the first precision, from 1 upwards, that reads back to exactly the same
    // double.
    for (uint32_t precision = 1; precision < 17; ++precision)
    {
        const std::string text = UIAttributes::doubleToString(gap, precision);
        double back = 0.;
        if (UIAttributes::stringToDouble(text, back) && back == gap)
            return text;
    }
    // The fallback when no lower precision reads back exactly.
    return UIAttributes::doubleToString(gap, 17);
}

} // namespace

std::int32_t litSegmentsForMeterValue(float value, std::int32_t numSegments)
{
    const std::int32_t n = std::min(numSegments, LEDMeterView::kMaxSegments);
    // The negated test also catches NaN. A count of zero or less lights nothing.
    if (!(value > 0.000001f) || n < 1)
        return 0;
    const double db = static_cast<double>(value) * kMeterRangeDb + kMeterFloorDb;
    // Only a value above 0 dB lights the top segment, and then all of them.
    if (db > 0.0)
        return n;
    // m is the number of segments below the top; a meter with one segment stays dark up to 0 dB.
    const std::int32_t m = n - 1;
    if (m <= 0)
        return 0;
    const double step = kBarRangeDb / m;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < m; ++i)
    {
        // Segment i's lower edge is step * i - 48. For n = 12 and -30 dB, step is about 4.36; i =
        // 4 (edge -30.5) passes and i = 5 (-26.2) fails, so 5 are lit.
        if (db >= step * i - kBarRangeDb - kEdgeToleranceDb)
            count = i + 1;
    }
    return count;
}

// No listener, tag -1 and no background bitmap; a meter only displays its value.
LEDMeterView::LEDMeterView(const CRect& size) : CControl(size, nullptr, -1, nullptr)
{
    setWantsFocus(false);
}

std::int32_t LEDMeterView::drawnSegments() const
{
    return std::min(numSegments, kMaxSegments);
}

std::int32_t LEDMeterView::getLitSegmentCount() const
{
    const float value = getValueNormalized();
    const std::int32_t n = drawnSegments();
    if (!reductionScheme)
        return litSegmentsForMeterValue(value, n);
    // the nearest whole number of segments, halves up
    const float count = static_cast<float>(n) * value + 0.5f;
    // Also catches NaN. Example: n = 12 and value 0.5 give 6.5, so 6 are lit; 0.04 gives 0.98, so
    // none.
    if (!(count > 0.f) || n < 1)
        return 0;
    // Clamps at n, infinity included.
    if (count >= static_cast<float>(n))
        return n;
    return static_cast<std::int32_t>(count);
}

bool LEDMeterView::isHighSegment(std::int32_t index) const
{
    // The last index in the lit order is the top segment, wherever inverted places it.
    return index >= drawnSegments() - 1;
}

bool LEDMeterView::isMidSegment(std::int32_t index) const
{
    // Upper edge of segment i. For n = 12, index 7 gives about -13.1 (low) and index 8 about -8.7
    // (mid). An edge of exactly -12 stays low.
    const double upperEdge = (index + 1) * (kBarRangeDb / (drawnSegments() - 1)) - kBarRangeDb;
    return upperEdge > kMidZoneDb;
}

CColor LEDMeterView::segmentColor(std::int32_t index, bool lit) const
{
    // the same zone for both; lit picks its on colour
    if (reductionScheme)
        return lit ? reductionOnColor : reductionOffColor;
    // High is tested before mid, since the top segment's upper edge, 0 dB, would also pass the mid
    // test.
    if (isHighSegment(index))
        return lit ? highOnColor : highOffColor;
    if (isMidSegment(index))
        return lit ? midOnColor : midOffColor;
    return lit ? lowOnColor : lowOffColor;
}

CColor LEDMeterView::getSegmentOnColor(std::int32_t index) const
{
    return segmentColor(index, true);
}

CColor LEDMeterView::getSegmentOffColor(std::int32_t index) const
{
    return segmentColor(index, false);
}

CRect LEDMeterView::getSegmentRect(std::int32_t index) const
{
    const CRect& bounds = getViewSize();
    const std::int32_t n = drawnSegments();
    if (n < 1)
        return CRect(bounds.left, bounds.top, bounds.left, bounds.top);
    // inverted mirrors the position, so segment 0 sits at the far end.
    const double i = inverted ? (n - 1.0) - index : index;
    const double gap = segmentGap;
    if (horizontal)
    {
        // The gaps come off the length first: 200 wide, 12 segments and a gap of 2 give (200 - 22)
        // / 12 ≈ 14.8 each.
        const double width = ((bounds.right - bounds.left) - (n - 1) * gap) / n;
        const double left = (width + gap) * i + bounds.left;
        return CRect(left, bounds.top, left + width, bounds.bottom);
    }
    const double height = ((bounds.bottom - bounds.top) - (n - 1) * gap) / n;
    // Vertical meters fill upwards, with position 0 at the bottom.
    const double top = bounds.bottom - (i + 1) * height - gap * i;
    return CRect(bounds.left, top, bounds.right, top + height);
}

void LEDMeterView::draw(CDrawContext* context)
{
    const std::int32_t lit = getLitSegmentCount();
    context->setFillColor(backgroundColor);
    context->drawRect(getViewSize(), kDrawFilled);

    // Glow first, widest and faintest ring outermost; the segments then cover
    // their own area, so it shows in the gaps and beside the bar.
    for (std::int32_t i = 0; i < lit; ++i)
    {
        const CRect segment = getSegmentRect(i);
        CColor color = getSegmentOnColor(i);
        for (std::int32_t k = glowSize; k >= 1; --k)
        {
            const std::int64_t rings = std::int64_t{glowSize} + 1;
            // The 64-bit product cannot overflow. With glowSize 3 and glowAlpha 42, rings k = 3,
            // 2, 1 get alpha 10, 21 and 31.
            color.alpha = static_cast<std::uint8_t>(glowAlpha * (rings - k) / rings);
            context->setFillColor(color);
            // Each ring grows the segment by k on every side.
            context->drawRect(CRect(segment).extend(k, k), kDrawFilled);
        }
    }
    const std::int32_t n = drawnSegments();
    for (std::int32_t i = 0; i < n; ++i)
    {
        // Lit segments are those with an index below the count, so lighting grows from segment 0.
        context->setFillColor(segmentColor(i, i < lit));
        context->drawRect(getSegmentRect(i), kDrawFilled);
    }
    setDirty(false);
}

LEDMeterViewCreator::LEDMeterViewCreator()
{
    // Construction alone makes "LEDMeterView" known to the factory.
    UIViewFactory::registerViewCreator(*this);
}

IdStringPtr LEDMeterViewCreator::getViewName() const
{
    return "LEDMeterView";
}

IdStringPtr LEDMeterViewCreator::getBaseViewName() const
{
    return "CControl";
}

UTF8StringPtr LEDMeterViewCreator::getDisplayName() const
{
    return "LED Meter View";
}

CView* LEDMeterViewCreator::create(const UIAttributes&, const IUIDescription*) const
{
    // Starts at 20 by 200; the attributes are set later through apply.
    return new LEDMeterView(CRect(0, 0, 20, 200));
}

bool LEDMeterViewCreator::apply(CView* view, const UIAttributes& attributes,
                                const IUIDescription*) const
{
    auto* meter = dynamic_cast<LEDMeterView*>(view);
    if (meter == nullptr)
        return false;
    // each attribute that is present and readable; others keep their field
    std::int32_t count = 0;
    // The count is stored as read; drawnSegments limits it where it is used.
    if (attributes.getIntegerAttribute(kAttrNumSegments, count))
        meter->numSegments = count;
    double gap = 0.;
    if (attributes.getDoubleAttribute(kAttrSegmentGap, gap))
        meter->segmentGap = gap;
    bool flag = false;
    if (attributes.getBooleanAttribute(kAttrHorizontal, flag))
        meter->horizontal = flag;
    if (attributes.getBooleanAttribute(kAttrInverted, flag))
        meter->inverted = flag;
    if (attributes.getBooleanAttribute(kAttrReductionScheme, flag))
        meter->reductionScheme = flag;
    return true;
}

bool LEDMeterViewCreator::getAttributeNames(StringList& attributeNames) const
{
    for (const char* name :
         {kAttrNumSegments, kAttrSegmentGap, kAttrHorizontal, kAttrInverted, kAttrReductionScheme})
        attributeNames.emplace_back(name);
    return true;
}

IViewCreator::AttrType LEDMeterViewCreator::getAttributeType(const string& attributeName) const
{
    if (attributeName == kAttrNumSegments)
        return kIntegerType;
    if (attributeName == kAttrSegmentGap)
        return kFloatType;
    if (attributeName == kAttrHorizontal || attributeName == kAttrInverted ||
        attributeName == kAttrReductionScheme)
        return kBooleanType;
    return kUnknownType;
}

bool LEDMeterViewCreator::getAttributeValue(CView* view, const string& attributeName,
                                            string& stringValue, const IUIDescription*) const
{
    const auto* meter = dynamic_cast<const LEDMeterView*>(view);
    if (meter == nullptr)
        return false;
    // The gap goes through gapText, so whole numbers come back without a point.
    if (attributeName == kAttrNumSegments)
        stringValue = UIAttributes::integerToString(meter->numSegments);
    else if (attributeName == kAttrSegmentGap)
        stringValue = gapText(meter->segmentGap);
    else if (attributeName == kAttrHorizontal)
        stringValue = UIAttributes::boolToString(meter->horizontal);
    else if (attributeName == kAttrInverted)
        stringValue = UIAttributes::boolToString(meter->inverted);
    else if (attributeName == kAttrReductionScheme)
        stringValue = UIAttributes::boolToString(meter->reductionScheme);
    else
        return false;
    return true;
}

} // namespace Karsel
