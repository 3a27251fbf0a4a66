// Where everything on the compressor's panel sits, at zoom 1.0. The artwork
// generator draws the background, the knob strip and writes the UI
// description from these numbers alone, and the panel tests read them too,
// so baked scales, captions and views cannot drift apart.
#pragma once

#include "compsettings.h"
#include "meterlaw.h"

#include <array>
#include <cstdint>

namespace Karsel
{
namespace PanelLayout
{

struct Rect
{
    double left;
    double top;
    double right;
    double bottom;

    constexpr double width() const { return right - left; }
    constexpr double height() const { return bottom - top; }
    constexpr double centreX() const { return (left + right) / 2.; }
    constexpr double centreY() const { return (top + bottom) / 2.; }
    constexpr Rect inset(double by) const { return {left + by, top + by, right - by, bottom - by}; }
    constexpr Rect moved(double dx, double dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
};

struct Point
{
    double x;
    double y;
};

// The files the generator writes into the bundle's Resources folder. Each
// bitmap is "<name>.png", and "<name>#2x.png" at twice the pixels, named in
// the UI description as "<name>" and "<name>#2x".
inline constexpr const char* kUIDescriptionFile = "fenrowcompeditor.uidesc";
inline constexpr const char* kTemplateName = "view";
inline constexpr const char* kBackgroundBitmap = "background";
inline constexpr const char* kKnobBitmap = "knob";
inline constexpr const char* kHiDPISuffix = "#2x";
inline constexpr double kHiDPIScale = 2.;

// The template; the window is this size times the zoom factor.
inline constexpr double kPanelWidth = 800.;
inline constexpr double kPanelHeight = 400.;

// ---------------------------------------------------------------------------
// Level meters: vertical bars, one per channel. With 13 segments the lower
// edges of the segments below the top one fall 4 dB apart from -48 dB, and
// the top one, lit only above 0 dB, starts at the 0 dB mark.
inline constexpr int32_t kLevelSegments = 13;
inline constexpr double kLevelSegmentGap = 2.;
inline constexpr double kLevelFloorDb = -48.;
inline constexpr double kLevelDbPerSegment = -kLevelFloorDb / (kLevelSegments - 1);
inline constexpr double kLevelSegmentLength = 15.;
inline constexpr double kLevelBarWidth = 14.;
inline constexpr double kLevelPairGap = 6.;
inline constexpr double kLevelTop = 116.;
inline constexpr double kLevelBottom =
    kLevelTop + kLevelSegments * kLevelSegmentLength + (kLevelSegments - 1) * kLevelSegmentGap;

// The left edge of the input pair; the output pair mirrors it.
inline constexpr double kInputPairLeft = 63.;

constexpr Rect levelBar(double left)
{
    return {left, kLevelTop, left + kLevelBarWidth, kLevelBottom};
}

inline constexpr Rect kInputMeterL = levelBar(kInputPairLeft);
inline constexpr Rect kInputMeterR = levelBar(kInputPairLeft + kLevelBarWidth + kLevelPairGap);
inline constexpr Rect kOutputMeterR = levelBar(kPanelWidth - kInputPairLeft - kLevelBarWidth);
inline constexpr Rect kOutputMeterL = levelBar(kOutputMeterR.left - kLevelPairGap - kLevelBarWidth);

// One mark per segment edge that the level law names: mark i reads
// -48 + 4 i dB and sits on the lower edge of segment i (segment 0 at the
// bottom); the last one, 0 dB, is the lower edge of the top segment.
inline constexpr int32_t kLevelMarkCount = kLevelSegments;

constexpr double levelMarkDb(int32_t index)
{
    return kLevelFloorDb + index * kLevelDbPerSegment;
}

constexpr double levelMarkY(int32_t index)
{
    return kLevelBottom - index * (kLevelSegmentLength + kLevelSegmentGap);
}

// ---------------------------------------------------------------------------
// Gain-reduction meter: a horizontal bar growing from the right (0 dB) to
// the left (22 dB), in the reduction scheme. With 11 segments each stands
// for 2 dB, so the marks read 0, 2 ... 22.
inline constexpr int32_t kReductionSegments = 11;
inline constexpr double kReductionSegmentGap = 2.;
inline constexpr double kReductionFullScaleDb = kGainReductionRangeDb;
inline constexpr double kReductionDbPerSegment = kReductionFullScaleDb / kReductionSegments;
inline constexpr double kReductionSegmentLength = 22.;
inline constexpr double kReductionWidth =
    kReductionSegments * kReductionSegmentLength + (kReductionSegments - 1) * kReductionSegmentGap;
inline constexpr Rect kReductionMeter{(kPanelWidth - kReductionWidth) / 2., 126.,
                                      (kPanelWidth + kReductionWidth) / 2., 146.};
inline constexpr bool kReductionInverted = true;

// k lit segments read k * 2 dB: mark k sits at the far end of the lit bar,
// the left edge of segment k - 1; mark 0 at the bar's right end.
inline constexpr int32_t kReductionMarkCount = kReductionSegments + 1;

constexpr double reductionMarkDb(int32_t index)
{
    return index * kReductionDbPerSegment;
}

constexpr double reductionMarkX(int32_t index)
{
    return index == 0 ? kReductionMeter.right
                      : kReductionMeter.left + (kReductionSegments - index) *
                                                   (kReductionSegmentLength + kReductionSegmentGap);
}

// ---------------------------------------------------------------------------
// Gain knobs: one filmstrip frame per dB step. Step s points at
// kKnobStartDegrees + s * kKnobRangeDegrees / 60, clockwise from twelve
// o'clock.
inline constexpr int32_t kKnobSteps = kMaxGainStep - kMinGainStep + 1;
inline constexpr int32_t kKnobCoarseStep = 3;
inline constexpr int32_t kKnobCentreStep = kCenterGainStep;
inline constexpr double kKnobStartDegrees = -135.;
inline constexpr double kKnobRangeDegrees = 270.;
inline constexpr double kKnobFrameSize = 104.;
inline constexpr double kKnobBodyRadius = 40.;
inline constexpr double kKnobKnurlDepth = 6.;
inline constexpr double kKnobCapRadius = 26.;
// the white mark on the knob's top face, from the cap to the knurl
inline constexpr double kKnobMarkInner = kKnobCapRadius + 2.5;
inline constexpr double kKnobMarkOuter = kKnobBodyRadius - kKnobKnurlDepth - 0.5;
inline constexpr double kKnobScaleInner = 47.;
inline constexpr double kKnobScaleOuter = 53.;
inline constexpr double kKnobLabelGap = 4.; // from the ticks to the numbers' boxes
inline constexpr int32_t kKnobLabelEveryDb = 10;
inline constexpr int32_t kKnobMinorTickEveryDb = 2;

inline constexpr Point kInputKnobCentre{196., 200.};
inline constexpr Point kOutputKnobCentre{kPanelWidth - kInputKnobCentre.x, kInputKnobCentre.y};

constexpr Rect knobFrame(Point centre)
{
    return {centre.x - kKnobFrameSize / 2., centre.y - kKnobFrameSize / 2.,
            centre.x + kKnobFrameSize / 2., centre.y + kKnobFrameSize / 2.};
}

constexpr double knobStepDegrees(int32_t step)
{
    return kKnobStartDegrees + kKnobRangeDegrees * step / (kKnobSteps - 1);
}

// The gain readouts under the knobs.
inline constexpr double kReadoutWidth = 92.;
inline constexpr double kReadoutHeight = 28.;
inline constexpr double kReadoutTop = 282.;

constexpr Rect readoutUnder(Point centre)
{
    return {centre.x - kReadoutWidth / 2., kReadoutTop, centre.x + kReadoutWidth / 2.,
            kReadoutTop + kReadoutHeight};
}

inline constexpr Rect kInputReadout = readoutUnder(kInputKnobCentre);
inline constexpr Rect kOutputReadout = readoutUnder(kOutputKnobCentre);

// ---------------------------------------------------------------------------
// Mode switch: three push buttons FAST, NORMAL, SLOW with an LED above each.
inline constexpr int32_t kModeCount = 3;
inline constexpr double kModeButtonWidth = 76.;
inline constexpr double kModeButtonHeight = 32.;
inline constexpr double kModeButtonGap = 8.;
inline constexpr double kModeButtonTop = 210.;
inline constexpr double kModeLEDRadius = 5.;
inline constexpr double kModeLEDCentreY = 195.;
inline constexpr double kModeRowWidth =
    kModeCount * kModeButtonWidth + (kModeCount - 1) * kModeButtonGap;
inline constexpr double kModeRowLeft = (kPanelWidth - kModeRowWidth) / 2.;

constexpr Rect modeButton(int32_t index)
{
    const double left = kModeRowLeft + index * (kModeButtonWidth + kModeButtonGap);
    return {left, kModeButtonTop, left + kModeButtonWidth, kModeButtonTop + kModeButtonHeight};
}

constexpr Point modeLED(int32_t index)
{
    return {modeButton(index).centreX(), kModeLEDCentreY};
}

// The switch view covers the LEDs, their glow and the buttons.
inline constexpr Rect kModeSwitch{kModeRowLeft, kModeLEDCentreY - 12., kModeRowLeft + kModeRowWidth,
                                  kModeButtonTop + kModeButtonHeight};

inline constexpr std::array<const char*, kModeCount> kModeNames{"FAST", "NORMAL", "SLOW"};

// ---------------------------------------------------------------------------
// Detector readout; the choice itself is in the right-click menu.
inline constexpr Rect kDetectorReadout{kPanelWidth / 2. - 66., kReadoutTop, kPanelWidth / 2. + 66.,
                                       kReadoutTop + kReadoutHeight};

// ---------------------------------------------------------------------------
// Baked text.
inline constexpr double kCaptionBaseline = 92.;
inline constexpr double kCaptionSize = 16.;
inline constexpr double kScaleSize = 14.;
inline constexpr double kHintSize = 15.;
inline constexpr double kReadoutFontSize = 17.;

// Meter windows and their scale ticks.
inline constexpr double kLevelBezel = 5.;     // window border around a pair of level meters
inline constexpr double kReductionBezel = 4.; // and around the gain-reduction meter
inline constexpr double kTickGap = 2.;        // from a window to its ticks
inline constexpr double kTickLength = 5.;

inline constexpr double kHeaderHeight = 58.;
inline constexpr double kScrewInset = 17.;
inline constexpr double kScrewRadius = 7.;

} // namespace PanelLayout
} // namespace Karsel
