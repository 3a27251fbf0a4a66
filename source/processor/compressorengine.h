// The compressor's signal-processing core: a plain class of public data, no
// SDK, no virtual calls. Set-up arithmetic is double precision, the signal
// path single precision in a fixed order of operations, so an engine
// prepared alike always produces the same samples.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compsettings.h"

namespace Karsel {

struct Xorshift32
{
    std::uint32_t state = 0x9E3779B9u;

    std::int32_t next();
};

// A one-pole low band split off and saturated, the rest passed, then a
// smoothing low-pass.
struct SplitSaturator
{
    float lowCoef = 0.0f;
    float smoothCoef = 0.0f;
    float lowState = 0.0f;
    float smoothState = 0.0f;
    Xorshift32 noise;

    float process(float x, float drive);
};

struct ChannelState
{
    SplitSaturator inputStage;
    Xorshift32 cellNoise;
    Xorshift32 stage1Noise;
    Xorshift32 stage2Noise;
    SplitSaturator outputStage;
};

struct ModeTiming
{
    double attackMs;
    double releaseFastMs;
    double releaseSlowMs;
    double slowMix;
};

const ModeTiming& timingsForMode(std::int32_t mode);

struct Ballistics
{
    double sampleRate = 44100.0;
    double attackMs = 0.3;
    double releaseFastMs = 150.0;
    double releaseSlowMs = 700.0;
    double slowMix = 0.4;
    float attackCoef = 0.1f;
    float releaseFastCoef = 0.001f;
    float releaseSlowCoef = 0.0002f;

    void updateCoefficients();
};

struct NoiseFilter
{
    float state = 0.0f;
    float coef = 0.0f;
};

class CompressorEngine
{
public:
    CompSettings settings;
    double sampleRate = 44100.0;
    std::array<ChannelState, 2> channel;
    Ballistics ballistics;
    float envFast = 0.0f;
    float envSlow = 0.0f;
    float gain = 1.0f;
    float inputGain = 1.0f;
    float inputGainTarget = 1.0f;
    float outputGain = 1.0f;
    float outputGainTarget = 1.0f;
    float gainSmoothCoef = 0.01f;
    float blockGainReductionDb = 0.0f;
    double tolerance[2][4] = {{1.0, 1.0, 1.0, 1.0}, {1.0, 1.0, 1.0, 1.0}};
    std::array<NoiseFilter, 2> noiseFilter;
    std::array<Xorshift32, 2> noiseFloorRng;
    std::array<std::vector<float>, 2> inputLevel;

    // Main thread: sizes the level arrays (the only allocation) and derives
    // every coefficient for the sample rate; the gains start at their targets.
    void prepare(double fs, std::int32_t maxBlock);
    // Clears the running signal state; noise generators and glides go on.
    void reset();
    // Takes new settings when any value differs; the gains then glide.
    void setSettings(const CompSettings& s);
    void applySettings();

    void processBlock(const float* inL, const float* inR, float* outL, float* outR,
                      std::int32_t n, const float* scL, const float* scR);

    static float gainForReduction(float gr);

private:
    void recoverFromNonFiniteState();
};

} // namespace Karsel
