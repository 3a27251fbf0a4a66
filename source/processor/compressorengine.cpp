#include "compressorengine.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Karsel {

namespace {

constexpr ModeTiming kModeTimings[3] = {
    {0.05, 60.0, 260.0, 0.28}, // kModeFast
    {0.3, 150.0, 700.0, 0.4},  // kModeNormal
    {0.8, 400.0, 1500.0, 0.52} // kModeSlow
};

constexpr std::uint32_t kFirstSeed = 0xFD2479BAu;
constexpr std::uint32_t kSeedStep = 0x9E3779B9u;
constexpr std::uint32_t kToleranceSeed = 0xC0FFEEu;

// -2 pi f for the stage corners and the noise floor filter.
constexpr double kInputLowK = -753.9822368615503;      // 120 Hz
constexpr double kInputSmoothK = -131946.8914507713;   // 21 kHz
constexpr double kOutputLowK = -565.4866776461628;     // 90 Hz
constexpr double kOutputSmoothK = -106814.15022205297; // 17 kHz
constexpr double kNoiseFilterK = -11309.733552923255;  // 1800 Hz

constexpr float kCrosstalk = 0.0026f;
constexpr float kStageNoise = 1.1e-5f;
constexpr float kNoiseFloorLevel = 8.2e-5f;
constexpr float kInputDrive = 1.15f;
constexpr float kOutputDrive = 1.05f;
constexpr float kStage1Scale = 2.1f;
constexpr float kStage1PositiveDrive = 0.72f;
constexpr float kStage2Scale = 1.35f;
constexpr float kStage2SquareWeight = 0.006f;
constexpr float kCellDriveOffset = 0.0395f;
constexpr float kCellSquareWeight = 0.033f;
constexpr float kCellConstWeight = 0.011f;
constexpr float kNoiseScale = 4.656612873077393e-10f;     // 2^-31
constexpr float kCellNoiseScale = 1.3969838619232178e-09f; // 3 * 2^-31
constexpr float kMinDetectorLevel = 1e-7f;
constexpr float kDbPerDecade = 20.0f;
constexpr float kThresholdDb = -20.0f;
constexpr float kMainRatioDb = 60.0f;
constexpr float kSidechainRatioDb = 15.0f;
constexpr float kSidechainAttackFactor = 4.0f;
constexpr float kNegLn10Over20 = -0.115129254758358f;
constexpr float kGainLawFloor = 1e-6f;
constexpr float kGainLawOffset = 0.0126f;

constexpr float kCoefForShortTimes = 0.22f;

float timeCoefficient(double timeMs, double sampleRate)
{
    if (timeMs > 0.0)
    {
        const double samples = (timeMs * 0.001) * sampleRate;
        if (samples >= 1.0)
            return static_cast<float>(1.0 - std::exp(-1.0 / samples));
    }
    return kCoefForShortTimes;
}

float noiseValue(Xorshift32& rng) { return static_cast<float>(rng.next()) * kNoiseScale; }

float onePoleCoefficient(double tolerance, double k, double sampleRate)
{
    return static_cast<float>(std::exp((tolerance * k) * (1.0 / sampleRate)));
}

float gainFromStep(std::int32_t step)
{
    const double s = static_cast<double>(std::clamp(step, kMinGainStep, kMaxGainStep));
    return static_cast<float>(std::pow(10.0, (s - 30.0) * 0.05));
}

} // namespace

std::int32_t Xorshift32::next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<std::int32_t>(state);
}

float SplitSaturator::process(float x, float drive)
{
    lowState = ((1.0f - lowCoef) * x) + (lowCoef * lowState);
    const float y = (tanhf(drive * lowState) / drive) + (x - lowState);
    smoothState = (y * (1.0f - smoothCoef)) + (smoothCoef * smoothState);
    return smoothState;
}

const ModeTiming& timingsForMode(std::int32_t mode)
{
    if (mode == kModeFast)
        return kModeTimings[kModeFast];
    if (mode == kModeSlow)
        return kModeTimings[kModeSlow];
    return kModeTimings[kModeNormal];
}

void Ballistics::updateCoefficients()
{
    const float attack = timeCoefficient(attackMs, sampleRate);
    attackCoef = std::min(attack, kCoefForShortTimes);
    releaseFastCoef = timeCoefficient(releaseFastMs, sampleRate);
    releaseSlowCoef = timeCoefficient(releaseSlowMs, sampleRate);
}

void CompressorEngine::prepare(double fs, std::int32_t maxBlock)
{
    // Both level arrays are made before either replaces the old ones: if an
    // allocation fails, the exception leaves the engine as it was, never with
    // arrays of different lengths.
    const std::size_t levelCount = maxBlock > 0 ? static_cast<std::size_t>(maxBlock) : 1u;
    std::array<std::vector<float>, 2> levels{std::vector<float>(levelCount, 0.0f),
                                             std::vector<float>(levelCount, 0.0f)};
    inputLevel.swap(levels);

    // An infinite rate would freeze every filter and silence the output for
    // good; it is as unusable as zero or NaN.
    sampleRate = (fs > 0.0 && std::isfinite(fs)) ? fs : 44100.0;

    // Component spread: the same eight values for every prepared engine.
    std::mt19937 generator(kToleranceSeed);
    for (int stage = 0; stage < 4; ++stage)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const std::uint64_t a = generator();
            const std::uint64_t b = generator();
            const std::uint64_t x = (b << 21) + (a >> 11);
            const double u = static_cast<double>(x) * 0x1.0p-53;
            tolerance[ch][stage] = 0.975 + 0.05 * u;
        }
    }

    std::uint32_t seed = kFirstSeed;
    const auto nextSeed = [&seed] {
        const std::uint32_t current = seed;
        seed += kSeedStep;
        return current;
    };
    for (auto& ch : channel)
    {
        ch.inputStage.noise.state = nextSeed();
        ch.cellNoise.state = nextSeed();
        ch.stage1Noise.state = nextSeed();
        ch.stage2Noise.state = nextSeed();
        ch.outputStage.noise.state = nextSeed();
    }
    for (auto& rng : noiseFloorRng)
        rng.state = nextSeed();

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& input = channel[ch].inputStage;
        input.lowCoef = onePoleCoefficient(tolerance[ch][0], kInputLowK, sampleRate);
        input.smoothCoef = onePoleCoefficient(tolerance[ch][0], kInputSmoothK, sampleRate);
        auto& output = channel[ch].outputStage;
        output.lowCoef = onePoleCoefficient(tolerance[ch][3], kOutputLowK, sampleRate);
        output.smoothCoef = onePoleCoefficient(tolerance[ch][3], kOutputSmoothK, sampleRate);
    }

    ballistics.sampleRate = sampleRate;
    ballistics.updateCoefficients();

    envFast = 0.0f;
    envSlow = 0.0f;
    for (auto& filter : noiseFilter)
        filter.coef = static_cast<float>(std::exp((1.0 / sampleRate) * kNoiseFilterK));

    gainSmoothCoef = static_cast<float>(1.0 - std::exp((1.0 / sampleRate) * -50.0));

    applySettings();

    inputGain = inputGainTarget;
    outputGain = outputGainTarget;

    reset();
}

void CompressorEngine::reset()
{
    gain = 1.0f;
    for (auto& ch : channel)
    {
        ch.inputStage.lowState = 0.0f;
        ch.inputStage.smoothState = 0.0f;
        ch.outputStage.lowState = 0.0f;
        ch.outputStage.smoothState = 0.0f;
    }
    envFast = 0.0f;
    envSlow = 0.0f;
    for (auto& filter : noiseFilter)
        filter.state = 0.0f;
    blockGainReductionDb = 0.0f;
}

void CompressorEngine::setSettings(const CompSettings& s)
{
    if (s == settings)
        return;
    settings = s;
    applySettings();
}

void CompressorEngine::applySettings()
{
    inputGainTarget = gainFromStep(settings.inputStep);
    outputGainTarget = gainFromStep(settings.outputStep);
    const ModeTiming& timing = timingsForMode(settings.mode);
    ballistics.attackMs = timing.attackMs;
    ballistics.releaseFastMs = timing.releaseFastMs;
    ballistics.releaseSlowMs = timing.releaseSlowMs;
    ballistics.slowMix = timing.slowMix;
    ballistics.updateCoefficients();
}

float CompressorEngine::gainForReduction(float gr)
{
    if (!(gr > 0.0f))
        return 1.0f;
    const float b = expf(gr * kNegLn10Over20);
    const float q = (b / std::max(1.0f - b, kGainLawFloor)) + kGainLawOffset;
    return q / (q + 1.0f);
}

void CompressorEngine::processBlock(const float* inL, const float* inR, float* outL, float* outR,
                                    std::int32_t n, const float* scL, const float* scR)
{
    if (n < 1)
        return;

    const bool sidechainDetector = settings.detector == kDetectorSidechain;
    const float* sideL = scL;
    const float* sideR = (sidechainDetector && scL != nullptr && scR == nullptr) ? scL : scR;

    const float slowMix = static_cast<float>(ballistics.slowMix);
    const float fastMix = 1.0f - slowMix;
    const float attack = sidechainDetector
                             ? std::min(ballistics.attackCoef * kSidechainAttackFactor, 1.0f)
                             : ballistics.attackCoef;
    const float inputDrive[2] = {static_cast<float>(tolerance[0][0]) * kInputDrive,
                                 static_cast<float>(tolerance[1][0]) * kInputDrive};
    const float stage1Scale[2] = {static_cast<float>(tolerance[0][1]) * kStage1Scale,
                                  static_cast<float>(tolerance[1][1]) * kStage1Scale};
    const float stage2Scale[2] = {static_cast<float>(tolerance[0][2]) * kStage2Scale,
                                  static_cast<float>(tolerance[1][2]) * kStage2Scale};
    const float outputDrive[2] = {static_cast<float>(tolerance[0][3]) * kOutputDrive,
                                  static_cast<float>(tolerance[1][3]) * kOutputDrive};
    const std::size_t levelCount = inputLevel[0].size();
    float* levelL = inputLevel[0].data();
    float* levelR = inputLevel[1].data();
    const bool haveSide = sidechainDetector && sideL != nullptr;

    float maxGr = 0.0f;

    // The block runs in chunks of three passes: the input stages (they do not
    // depend on the gain), then sample by sample the gain cell with its
    // detector feedback and output stages 1 and 2, then output stage 3 with
    // the noise floor. Every value is computed exactly as in one
    // sample-by-sample loop and every generator is still advanced once per
    // sample; the split only shortens the loop around the feedback, so the
    // processor can overlap the work of neighbouring samples. All inputs of a
    // chunk are read before any of its outputs is written, so the arrays may
    // alias.
    constexpr std::int32_t kChunk = 64;
    float h[2][kChunk];
    float sideLevel[kChunk];
    float outGain[kChunk];
    float stage2Out[2][kChunk];

    for (std::int32_t start = 0; start < n; start += kChunk)
    {
        const std::int32_t count = std::min(kChunk, n - start);

        for (std::int32_t j = 0; j < count; ++j)
        {
            const std::int32_t i = start + j;
            inputGain = ((inputGainTarget - inputGain) * gainSmoothCoef) + inputGain;
            outputGain = ((outputGainTarget - outputGain) * gainSmoothCoef) + outputGain;
            outGain[j] = outputGain;

            const float in[2] = {inL[i], inR[i]};
            for (int ch = 0; ch < 2; ++ch)
            {
                ChannelState& state = channel[ch];
                const float x = (in[1 - ch] * kCrosstalk) + in[ch];
                const float y = state.inputStage.process(x, inputDrive[ch]);
                const float e = noiseValue(state.inputStage.noise);
                h[ch][j] = ((e * kStageNoise) + y) * inputGain;
            }
            sideLevel[j] =
                haveSide ? std::max(std::fabs(sideL[i]), std::fabs(sideR[i])) * inputGain : 0.0f;

            if (static_cast<std::size_t>(i) < levelCount)
            {
                levelL[i] = h[0][j];
                levelR[i] = h[1][j];
            }
        }

        for (std::int32_t j = 0; j < count; ++j)
        {
            const float g = gain;
            const float drive = std::min((1.0f - g) + kCellDriveOffset, 1.0f);
            float cell[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const float v = (h[1 - ch][j] * kCrosstalk) + h[ch][j];
                const float u = v / (std::fabs(v) + 1.0f);
                const float den =
                    (((((u * kCellSquareWeight) * u) + kCellConstWeight) * u) * drive) + 1.0f;
                const float r = static_cast<float>(channel[ch].cellNoise.next());
                cell[ch] = ((v * g) / den) +
                           ((((drive * r) * kCellNoiseScale) + (r * kNoiseScale)) * kStageNoise);
            }

            const float level =
                sidechainDetector ? sideLevel[j] : std::max(std::fabs(cell[0]), std::fabs(cell[1]));
            float target = 0.0f;
            if (level > kMinDetectorLevel)
            {
                const float logLevel = log10f(level);
                if ((logLevel * kDbPerDecade) > kThresholdDb)
                {
                    target = sidechainDetector ? (logLevel * kSidechainRatioDb) + kSidechainRatioDb
                                               : (logLevel * kMainRatioDb) + kMainRatioDb;
                }
            }
            const float kFast = target > envFast ? attack : ballistics.releaseFastCoef;
            envFast = ((target - envFast) * kFast) + envFast;
            const float kSlow = target > envSlow ? attack : ballistics.releaseSlowCoef;
            envSlow = ((target - envSlow) * kSlow) + envSlow;
            const float gr = (fastMix * envFast) + (slowMix * envSlow);

            gain = gainForReduction(gr);
            maxGr = std::max(gr, maxGr);

            float t[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const float s = stage1Scale[ch];
                const float p = ((cell[1 - ch] * kCrosstalk) + cell[ch]) / s;
                const float k = p > 0.0f ? kStage1PositiveDrive : 1.0f;
                const float e = noiseValue(channel[ch].stage1Noise);
                t[ch] = ((tanhf(k * p) * s) / k) + (e * kStageNoise);
            }

            float w[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const float s = stage2Scale[ch];
                const float q = ((t[1 - ch] * kCrosstalk) + t[ch]) / s;
                const float e = noiseValue(channel[ch].stage2Noise);
                w[ch] = ((((q * kStage2SquareWeight) * std::fabs(q)) + tanhf(q)) * s) +
                        (e * kStageNoise);
            }

            stage2Out[0][j] = w[0];
            stage2Out[1][j] = w[1];
        }

        for (std::int32_t j = 0; j < count; ++j)
        {
            float o[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                o[ch] = channel[ch].outputStage.process(stage2Out[ch][j], outputDrive[ch]);
                NoiseFilter& filter = noiseFilter[ch];
                const float e = noiseValue(noiseFloorRng[ch]);
                filter.state = ((1.0f - filter.coef) * e) + (filter.coef * filter.state);
                o[ch] = o[ch] + (filter.state * kNoiseFloorLevel);
            }

            outL[start + j] = o[0] * outGain[j];
            outR[start + j] = o[1] * outGain[j];
        }
    }

    // Adding +0 turns the -0 of a block without reduction into 0.
    blockGainReductionDb =
        (log10f(std::max(gainForReduction(maxGr), kGainLawFloor)) * -20.0f) + 0.0f;

    recoverFromNonFiniteState();
}

// A single non-finite input sample would otherwise leave the envelopes, the
// gain and the filter states non-finite for good, and every later block would
// be lost until the host re-activated the plug-in. The per-sample path stays
// untouched; at the end of a block a poisoned running state is cleared as
// reset() does.
void CompressorEngine::recoverFromNonFiniteState()
{
    bool finite = std::isfinite(envFast) && std::isfinite(envSlow) && std::isfinite(gain) &&
                  std::isfinite(blockGainReductionDb);
    for (int ch = 0; ch < 2; ++ch)
    {
        const ChannelState& state = channel[ch];
        finite = finite && std::isfinite(state.inputStage.lowState) &&
                 std::isfinite(state.inputStage.smoothState) &&
                 std::isfinite(state.outputStage.lowState) &&
                 std::isfinite(state.outputStage.smoothState) &&
                 std::isfinite(noiseFilter[ch].state);
    }
    if (finite)
        return;
    reset();
}

} // namespace Karsel
