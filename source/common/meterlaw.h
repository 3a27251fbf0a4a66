// The meter laws: how the processor turns levels and gain reduction into the
// normalised values of the meter parameters, and how a meter view reads them
// back. Standard types only, so views use it without the processor.
#pragma once

#include <cmath>

namespace Karsel
{

// A level value v stands for 84 * v - 72 dBFS.
constexpr double kMeterFloorDb = -72.0;
constexpr double kMeterRangeDb = 84.0;
// A gain-reduction value v stands for 22 * v dB.
constexpr float kGainReductionRangeDb = 22.0f;
// Per-block fall of the gain-reduction meter.
constexpr float kGainReductionMeterFall = 0.82f;
// Per-sample decay of a peak hold.
constexpr float kPeakDecay = 0.9995f;

// Linear level -> 0..1 over -72..+12 dBFS; silence and NaN give 0.
inline float meterValueFromLevel(float level)
{
    const double a = std::fabs(static_cast<double>(level));
    if (!(a > 0.0))
        return 0.0f;
    const double v = (20.0 * std::log10(a) + 72.0) * 0.011904761904761904;
    if (v < 0.0)
        return 0.0f;
    return static_cast<float>(v < 1.0 ? v : 1.0);
}

// One sample into a peak hold: a louder sample is taken at once, otherwise
// the hold decays. A NaN sample fails the comparison and is never held.
inline float nextPeakHold(float hold, float sample)
{
    const float x = std::fabs(sample);
    return x > hold ? x : hold * kPeakDecay;
}

// One block into the gain-reduction meter: a rise is taken at once, a fall
// is 18 % per block, and the value is capped at 1 (22 dB).
inline float nextGainReductionMeter(float previous, float blockReductionDb)
{
    const float g = blockReductionDb * (1.0f / kGainReductionRangeDb);
    float next = g > previous ? g : previous * kGainReductionMeterFall;
    if (next > 1.0f)
        next = 1.0f;
    return next;
}

} // namespace Karsel
