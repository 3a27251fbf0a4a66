// Where to look on the compressor's panel and what to expect there: points
// taken from the panel layout (template coordinates, zoom 1) and the colours
// the custom views draw by their own rules. Shared by the tests that probe a
// real window and those that probe an off-screen one.
#pragma once

#include "panellayout.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace PanelProbe
{

namespace L = Karsel::PanelLayout;

// 0xRRGGBB, as the views' colour constants give them.
using Rgb = uint32_t;

// The LED meter's segments, lit and unlit, by zone.
constexpr Rgb kLowOn = 0x00ff00;
constexpr Rgb kLowOff = 0x0a2a0a;
constexpr Rgb kMidOn = 0xffff00;
constexpr Rgb kMidOff = 0x2a2a0a;
constexpr Rgb kHighOn = 0xff0000;
constexpr Rgb kHighOff = 0x2a0a0a;
// The gain-reduction meter's segments and the mode switch's LEDs.
constexpr Rgb kAmberOn = 0xffb01a;
constexpr Rgb kAmberOff = 0x2c1f08;
// The switch's overlay on the selected button: black at this alpha.
constexpr double kOverlayAlpha = 58. / 255.;

constexpr int red(Rgb c) { return static_cast<int>((c >> 16) & 0xff); }
constexpr int green(Rgb c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int blue(Rgb c) { return static_cast<int>(c & 0xff); }

inline bool near(Rgb actual, Rgb expected, int tolerance = 3)
{
    return std::abs(red(actual) - red(expected)) <= tolerance &&
           std::abs(green(actual) - green(expected)) <= tolerance &&
           std::abs(blue(actual) - blue(expected)) <= tolerance;
}

inline double luminance(Rgb c)
{
    return 0.2126 * red(c) + 0.7152 * green(c) + 0.0722 * blue(c);
}

// The level meters' segments: 0 at the bottom, each with its mark on its
// lower edge. Segments 0 to 8 are green, 9 to 11 yellow, 12 (above 0 dB) red.
constexpr int kLevelTopSegment = L::kLevelSegments - 1;
constexpr int kLevelFirstMidSegment = 9;

inline Rgb levelOnColour(int segment)
{
    return segment == kLevelTopSegment ? kHighOn
                                       : segment >= kLevelFirstMidSegment ? kMidOn : kLowOn;
}

inline Rgb levelOffColour(int segment)
{
    return segment == kLevelTopSegment ? kHighOff
                                       : segment >= kLevelFirstMidSegment ? kMidOff : kLowOff;
}

inline L::Point levelSegmentCentre(const L::Rect& meter, int segment)
{
    return {meter.centreX(), L::levelMarkY(segment) - L::kLevelSegmentLength / 2.};
}

// The meter value (level law) a little above the lower edge of a segment.
inline double levelValueLighting(int segment)
{
    return (L::levelMarkDb(segment) + 1. - Karsel::kMeterFloorDb) / Karsel::kMeterRangeDb;
}

// The gain-reduction meter grows from the right: segment 0 ends at the
// 0 dB mark, segment k - 1 starts at mark k.
inline L::Point reductionSegmentCentre(int segment)
{
    return {L::reductionMarkX(segment + 1) + L::kReductionSegmentLength / 2.,
            L::kReductionMeter.centreY()};
}

// The meter value (reduction law) that lights this many segments.
inline double reductionValueLighting(int segments)
{
    return L::reductionMarkDb(segments) / Karsel::kGainReductionRangeDb;
}

inline L::Point modeButtonCentre(int mode)
{
    return {L::modeButton(mode).centreX(), L::modeButton(mode).centreY()};
}

// A point of a mode LED clear of the lit LED's highlight dot (which sits
// up and to the left of its centre) and of its rim.
inline L::Point modeLEDBody(int mode)
{
    const double offset = 0.35 * L::kModeLEDRadius;
    return {L::modeLED(mode).x + offset, L::modeLED(mode).y + offset};
}

// A point of a mode button's face near its top-left corner, clear of the
// caption, the same on each button.
inline L::Point modeButtonFace(int mode)
{
    return {L::modeButton(mode).left + 8., L::modeButton(mode).top + 6.};
}

// The middle of the white mark on a knob's face when it stands at a step.
inline L::Point knobMark(L::Point centre, int step)
{
    const double angle = L::knobStepDegrees(step) * M_PI / 180.;
    const double radius = (L::kKnobMarkInner + L::kKnobMarkOuter) / 2.;
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

// A place on the panel with no control: the plate below the detector hint.
constexpr L::Point kEmptyPlate{L::kPanelWidth / 2., L::kPanelHeight - 30.};

// A point in a window showing the panel at this scale (zoom times content
// scale): the pixel whose square holds it.
struct Pixel
{
    int x;
    int y;
};

inline Pixel toPixel(L::Point p, double scale)
{
    return {static_cast<int>(std::floor(p.x * scale)), static_cast<int>(std::floor(p.y * scale))};
}

} // namespace PanelProbe
