// Types and laws shared by the engine, the processor, the controller and the
// editor. Standard types only: the engine includes this without the SDK.
#pragma once

#include <cmath>
#include <cstdint>

namespace Karsel {

// Parameter IDs. 0, 1, 2 and 8 travel from the host to the processor; 3 to 7
// are the processor's read-only meter outputs.
enum ParamID : std::uint32_t
{
    kParamInput = 0,
    kParamOutput = 1,
    kParamMode = 2,
    kParamInputMeterL = 3,
    kParamInputMeterR = 4,
    kParamGainReduction = 5,
    kParamOutputMeterL = 6,
    kParamOutputMeterR = 7,
    kParamDetector = 8,
};

enum CompMode : std::int32_t
{
    kModeFast = 0,
    kModeNormal = 1,
    kModeSlow = 2,
};

enum DetectorSource : std::int32_t
{
    kDetectorMain = 0,
    kDetectorSidechain = 1,
};

constexpr std::int32_t kMinGainStep = 0;
constexpr std::int32_t kMaxGainStep = 60;
constexpr std::int32_t kCenterGainStep = 30;

// The four user settings, as integers, in this order.
struct CompSettings
{
    std::int32_t inputStep = kCenterGainStep;
    std::int32_t outputStep = kCenterGainStep;
    std::int32_t mode = kModeNormal;
    std::int32_t detector = kDetectorMain;
};

inline bool operator==(const CompSettings& a, const CompSettings& b)
{
    return a.inputStep == b.inputStep && a.outputStep == b.outputStep && a.mode == b.mode &&
           a.detector == b.detector;
}

inline bool operator!=(const CompSettings& a, const CompSettings& b) { return !(a == b); }

// Rounds v * scale + 0.5 towards zero and limits it to 0..maxValue, clamping
// in double first so that no value (huge, infinite or NaN) reaches an
// undefined float-to-int conversion. NaN gives 0; callers that take values
// from a host skip NaN before they get here.
inline std::int32_t roundedStep(double v, double scale, std::int32_t maxValue)
{
    const double x = v * scale + 0.5;
    if (!(x >= 0.0))
        return 0;
    if (x >= static_cast<double>(maxValue))
        return maxValue;
    return static_cast<std::int32_t>(x);
}

// Gain step law: step s means s - 30 dB; 61 steps over the normalised range.
inline std::int32_t gainStepFromNormalized(double v) { return roundedStep(v, 60.0, kMaxGainStep); }
inline double normalizedFromGainStep(std::int32_t step) { return step / 60.0; }

inline std::int32_t modeFromNormalized(double v) { return roundedStep(v, 2.0, kModeSlow); }
inline double normalizedFromMode(std::int32_t mode) { return mode * 0.5; }

inline std::int32_t detectorFromNormalized(double v)
{
    return roundedStep(v, 1.0, kDetectorSidechain);
}
inline double normalizedFromDetector(std::int32_t detector) { return detector; }

} // namespace Karsel
