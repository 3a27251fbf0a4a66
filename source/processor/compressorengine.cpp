#include "compressorengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "crmath.h"
#include "crmathsimd.h"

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

float onePoleCoefficient(double tolerance, double k, double sampleRate)
{
    return static_cast<float>(std::exp((tolerance * k) * (1.0 / sampleRate)));
}

// The gain law, inline so the per-sample loop pays no call.
inline float reductionGain(float gr)
{
    if (!(gr > 0.0f))
        return 1.0f;
    const float b = crExpf(gr * kNegLn10Over20);
    const float q = (b / std::max(1.0f - b, kGainLawFloor)) + kGainLawOffset;
    return q / (q + 1.0f);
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
    const float y = (crTanhf(drive * lowState) / drive) + (x - lowState);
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

float CompressorEngine::gainForReduction(float gr) { return reductionGain(gr); }

namespace {

// The block runs as a pipeline of stages kLag samples apart. Only the gain
// cell and the detector, whose gain feeds the next sample's gain cell, must
// run one sample after the other: with the Main detector that feedback chain
// of dependent operations sets the engine's speed. Each step of the loop runs
// the chain for sample s and, beside it, one sample of every other stage: the
// input stages for sample s + kLag and output stages 1, 2 and 3 for samples
// s - kLag, s - 2 kLag and s - 3 kLag. None of those depends on the chain's
// current sample, so the processor executes them in the chain's idle time;
// their eight tanhf arguments of a step make one SIMD call, and because a
// sample moves on to the next output stage only kLag steps later, the calls
// of neighbouring steps do not wait for each other. Every value is computed
// by the same operations in the same order as in one sample-by-sample pass,
// each filter and generator still steps through the samples in order, and
// every input sample is read before its output is written, so the output is
// the same bit for bit.
constexpr std::int32_t kLag = 3;

// The detector measures levels above 1e-7 whose log10f(level) * 20 exceeds
// -20: exactly the floats above 0.1f, since log10f and the product round
// monotonically and a test checks the two floats at the boundary. Testing the
// level against 0.1f, the branch does not wait for the logarithm.
constexpr float kThresholdLevel = 0.1f;

// Values of the samples in flight, by sample index modulo kRing.
constexpr std::int32_t kRing = 16;
static_assert(kRing > 4 * kLag, "the ring holds every sample in flight");

inline std::int32_t ringIndex(std::int32_t sample) { return sample & (kRing - 1); }

// Both channels of a stage side by side: left, right, and a copy of the two,
// so that the spare lanes compute what the used ones do (no division by 0).
typedef float Pair __attribute__((vector_size(16)));
typedef std::int32_t PairBits __attribute__((vector_size(16)));

inline Pair makePair(float left, float right) { return Pair{left, right, left, right}; }

inline Pair splat(float value) { return Pair{value, value, value, value}; }

// (other channel * crosstalk) + this channel.
inline Pair withCrosstalk(Pair v)
{
    return (__builtin_shufflevector(v, v, 1, 0, 3, 2) * kCrosstalk) + v;
}

inline Pair absolute(Pair v)
{
    return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) & 0x7FFFFFFF);
}

// a where `condition` holds, else b, lane by lane, without a branch.
inline Pair choose(PairBits condition, Pair a, Pair b)
{
    return reinterpret_cast<Pair>((reinterpret_cast<PairBits>(a) & condition) |
                                  (reinterpret_cast<PairBits>(b) & ~condition));
}

// The noise values of a generator pair: raw outputs times 2^-31.
inline Pair scaledNoise(Pair raw) { return raw * kNoiseScale; }

// The twelve noise generators in three vectors of four, advanced together.
typedef std::uint32_t GeneratorLanes __attribute__((vector_size(16)));
typedef std::int32_t GeneratorInts __attribute__((vector_size(16)));
typedef float GeneratorFloats __attribute__((vector_size(16)));

struct NoiseBank
{
    // Lanes: vector 0 the input stages' and the gain cells' generators, 1
    // output stages 1 and 2, 2 output stage 3 and the noise floor; within
    // each pair of lanes left comes first.
    GeneratorLanes state[3];
    // raw[ringIndex(i)][v] holds sample i's outputs as floats, not yet scaled.
    GeneratorFloats raw[kRing][3];

    explicit NoiseBank(const CompressorEngine& engine)
    {
        const ChannelState& l = engine.channel[0];
        const ChannelState& r = engine.channel[1];
        state[0] = GeneratorLanes{l.inputStage.noise.state, r.inputStage.noise.state,
                                  l.cellNoise.state, r.cellNoise.state};
        state[1] = GeneratorLanes{l.stage1Noise.state, r.stage1Noise.state, l.stage2Noise.state,
                                  r.stage2Noise.state};
        state[2] = GeneratorLanes{l.outputStage.noise.state, r.outputStage.noise.state,
                                  engine.noiseFloorRng[0].state, engine.noiseFloorRng[1].state};
    }

    void storeTo(CompressorEngine& engine) const
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            ChannelState& c = engine.channel[ch];
            c.inputStage.noise.state = state[0][ch];
            c.cellNoise.state = state[0][2 + ch];
            c.stage1Noise.state = state[1][ch];
            c.stage2Noise.state = state[1][2 + ch];
            // Output stage 3 adds no noise: its generator's lanes ran along
            // unused and its state stays.
            engine.noiseFloorRng[ch].state = state[2][2 + ch];
        }
    }

    // The steps of Xorshift32::next on every lane, for sample i.
    void advance(std::int32_t i)
    {
        for (int v = 0; v < 3; ++v)
        {
            GeneratorLanes s = state[v];
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            state[v] = s;
            raw[ringIndex(i)][v] =
                __builtin_convertvector(reinterpret_cast<GeneratorInts>(s), GeneratorFloats);
        }
    }

    // The raw outputs of one generator pair of sample i.
    Pair inputNoise(std::int32_t i) const { return lowLanes(raw[ringIndex(i)][0]); }
    Pair cellNoise(std::int32_t i) const { return highLanes(raw[ringIndex(i)][0]); }
    Pair stage1Noise(std::int32_t i) const { return lowLanes(raw[ringIndex(i)][1]); }
    Pair stage2Noise(std::int32_t i) const { return highLanes(raw[ringIndex(i)][1]); }
    Pair floorNoise(std::int32_t i) const { return highLanes(raw[ringIndex(i)][2]); }

private:
    static Pair lowLanes(GeneratorFloats v) { return __builtin_shufflevector(v, v, 0, 1, 0, 1); }
    static Pair highLanes(GeneratorFloats v) { return __builtin_shufflevector(v, v, 2, 3, 2, 3); }
};

inline float cellDrive(float g) { return std::min((1.0f - g) + kCellDriveOffset, 1.0f); }

// What one sample hands from stage to stage.
struct SampleSlot
{
    Pair v;         // the gain cell's input
    Pair drivePoly; // the gain cell's drive term before the drive
    Pair cell;      // the gain cell's output
    Pair stage1;
    Pair stage2;
    float outputGain;
    float target; // Sidechain detector: the detector's target
};

// One-pole filters of both channels, as SplitSaturator::process and the noise
// filter run them. (1 - coef) is the same float wherever it is computed.
struct PolePair
{
    Pair coef;
    Pair complement; // 1 - coef
    Pair state;

    PolePair(float coefL, float coefR, float stateL, float stateR)
        : coef(makePair(coefL, coefR)), complement(1.0f - coef), state(makePair(stateL, stateR))
    {
    }

    // state = ((1 - coef) x) + (coef state)
    Pair lowPass(Pair x)
    {
        state = (complement * x) + (coef * state);
        return state;
    }

    // state = (y (1 - coef)) + (coef state)
    Pair smooth(Pair y)
    {
        state = (y * complement) + (coef * state);
        return state;
    }
};

} // namespace

// The step loop, compiled with scalar tanhf (the portable path), with the
// baseline SIMD instructions and, where the processor has them, AVX2. All
// three give the same bits; the engine runs the one matching the preferred
// math kernel.
namespace ScalarEngine {
namespace {
typedef float Quad __attribute__((vector_size(16)));
inline Quad blendHalves(Quad a, Quad b) { return __builtin_shufflevector(a, b, 0, 1, 6, 7); }
inline void tanhQuads(Quad& a, Quad& b)
{
    for (int lane = 0; lane < 4; ++lane)
    {
        a[lane] = crTanhf(a[lane]);
        b[lane] = crTanhf(b[lane]);
    }
}
#include "enginesteps.inc"
} // namespace
} // namespace ScalarEngine

#if defined(KARSEL_SIMD_LANES)
namespace Sse2Engine {
namespace {
#include "crmathsse2.inc"
#include "crmathlanes.inc"
#include "enginesteps.inc"
} // namespace
} // namespace Sse2Engine
#if defined(KARSEL_AVX2_LANES)
KARSEL_BEGIN_AVX2_REGION
namespace Avx2Engine {
namespace {
#include "crmathavx2.inc"
#include "crmathlanes.inc"
#include "enginesteps.inc"
} // namespace
} // namespace Avx2Engine
KARSEL_END_AVX2_REGION
#endif
#endif

namespace {

float runBlock(CompressorEngine& engine, const float* inL, const float* inR, float* outL,
               float* outR, std::int32_t n, const float* scL, const float* scR)
{
    switch (preferredMathKernel())
    {
#if defined(KARSEL_AVX2_LANES)
    case MathKernel::Avx2:
        return Avx2Engine::runBlock(engine, inL, inR, outL, outR, n, scL, scR);
#endif
#if defined(KARSEL_SIMD_LANES)
    case MathKernel::Sse2:
        return Sse2Engine::runBlock(engine, inL, inR, outL, outR, n, scL, scR);
#endif
    default:
        return ScalarEngine::runBlock(engine, inL, inR, outL, outR, n, scL, scR);
    }
}

} // namespace

void CompressorEngine::processBlock(const float* inL, const float* inR, float* outL, float* outR,
                                    std::int32_t n, const float* scL, const float* scR)
{
    if (n < 1)
        return;

    const float maxGr = runBlock(*this, inL, inR, outL, outR, n, scL, scR);

    // Adding +0 turns the -0 of a block without reduction into 0.
    blockGainReductionDb =
        (crLog10f(std::max(gainForReduction(maxGr), kGainLawFloor)) * -20.0f) + 0.0f;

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
