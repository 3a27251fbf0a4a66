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
// current sample, so the processor executes them in the chain's idle time.
// Stages of the same shape share vectors: the input stage and output stage 3
// (both split saturators) take the lanes of one vector of four, output stages
// 1 and 2 another, and those two vectors make the step's eight tanhf
// arguments. Because a sample moves on to the next stage only kLag steps
// later, the steps do not wait for each other. Every value is computed by the
// same operations in the same order as in one sample-by-sample pass, each
// filter and generator still steps through the samples in order, and every
// input sample is read before its output is written, so the output is the
// same bit for bit.
constexpr std::int32_t kLag = 3;

// The detector measures levels above 1e-7 whose log10f(level) * 20 exceeds
// -20: exactly the floats above 0.1f, since log10f and the product round
// monotonically and a test checks the two floats at the boundary. Testing the
// level against 0.1f, the branch does not wait for the logarithm.
constexpr float kThresholdLevel = 0.1f;
constexpr std::uint32_t kThresholdBits = 0x3DCCCCCDu; // 0.1f
constexpr std::uint32_t kInfinityBits = 0x7F800000u;

// Values of the samples in flight, by sample index modulo kRing.
constexpr std::int32_t kRing = 16;
static_assert(kRing > 4 * kLag, "the ring holds every sample in flight");

inline std::int32_t ringIndex(std::int32_t sample) { return sample & (kRing - 1); }

// Four lanes: both channels of one stage (left, right) and, in lanes 2 and
// 3, both channels of another stage or a copy of the first two.
typedef float Quad __attribute__((vector_size(16)));
typedef std::int32_t QuadBits __attribute__((vector_size(16)));
typedef std::uint32_t QuadWords __attribute__((vector_size(16)));

inline Quad splat(float value) { return Quad{value, value, value, value}; }

inline Quad quadOf(float a, float b, float c, float d) { return Quad{a, b, c, d}; }

inline Quad swapChannels(Quad v) { return __builtin_shufflevector(v, v, 1, 0, 3, 2); }

// Lanes 0 and 1 of a, then lanes 0 and 1 of b.
inline Quad lowHalves(Quad a, Quad b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }

// (other channel * crosstalk) + this channel, for both stages of a vector.
inline Quad withCrosstalk(Quad v) { return (swapChannels(v) * kCrosstalk) + v; }

inline QuadBits bitsOf(Quad v) { return reinterpret_cast<QuadBits>(v); }

inline Quad absolute(Quad v) { return reinterpret_cast<Quad>(bitsOf(v) & 0x7FFFFFFF); }

// a where `condition` holds, else b, lane by lane, without a branch.
inline Quad choose(QuadBits condition, Quad a, Quad b)
{
    return reinterpret_cast<Quad>((bitsOf(a) & condition) | (bitsOf(b) & ~condition));
}

inline QuadBits choose(QuadBits condition, QuadBits a, QuadBits b)
{
    return (a & condition) | (b & ~condition);
}

// e 2^-31 1.1e-5 as one product: e 2^-31 is exact, and scaling by a power of
// two commutes with rounding while the values stay normal, so
// (e 2^-31) 1.1e-5 and e (1.1e-5 2^-31) round alike.
constexpr float kScaledStageNoise = kStageNoise * kNoiseScale;
// The gain cell's noise, ((((A r) 3 2^-31) + (r 2^-31)) 1.1e-5), is for the
// same reason ((((A r) 3) + r) (1.1e-5 2^-31)): the values are at least
// 2^-31 0.0395 in size, far from the subnormals.
constexpr float kCellNoiseFactor = 3.0f;
static_assert(kCellNoiseScale == kCellNoiseFactor * kNoiseScale, "3 2^-31");

// The noise generators, each stepped once per sample of its stage. Lanes:
// the input stages, the noise floor, output stage 1, output stage 2 (left,
// right each); the gain cells twice. Output stage 3 adds no noise and its
// generator stays as it is.
typedef std::uint32_t StageGenerators __attribute__((vector_size(32)));
typedef std::int32_t StageInts __attribute__((vector_size(32)));
typedef float StageFloats __attribute__((vector_size(32)));

template <typename Lanes> inline void xorshift(Lanes& s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
}

// What one sample hands from stage to stage.
struct SampleSlot
{
    Quad v;         // the gain cell's input, both channels twice
    Quad drivePoly; // the gain cell's drive term before the drive
    Quad cell;      // the gain cell's output in lanes 0 and 1
    Quad stage1;    // output stage 1's result in lanes 0 and 1
    Quad stage2;    // output stage 2's result in lanes 2 and 3
    float target;   // Sidechain detector: the detector's target
};

} // namespace

// The step loop, compiled with scalar tanhf (the portable path), with the
// baseline SIMD instructions and, where the processor has them, AVX2. All
// three give the same bits; the engine runs the one matching the preferred
// math kernel. Each copy supplies, before the loop: tanhQuads;
// leaveVectorState, run when the block is done; ChainOps, how the feedback
// chain's expf and log10f form a b + c (crmath.h); blendHalves (lanes 0 and
// 1 of a, 2 and 3 of b); largerBits, the larger of two signed integers lane
// by lane; and smallerOf, the smaller of two floats as std::min chooses it
// (the first unless the second is smaller), where no NaN comes.
namespace ScalarEngine {
namespace {
inline Quad blendHalves(Quad a, Quad b) { return __builtin_shufflevector(a, b, 0, 1, 6, 7); }
inline void tanhQuads(Quad& a, Quad& b)
{
    for (int lane = 0; lane < 4; ++lane)
    {
        a[lane] = crTanhf(a[lane]);
        b[lane] = crTanhf(b[lane]);
    }
}
inline QuadBits largerBits(QuadBits a, QuadBits b) { return choose(a > b, a, b); }
inline Quad smallerOf(Quad a, Quad b) { return choose(b < a, b, a); }
inline void leaveVectorState() {}
using ChainOps = CrMathDetail::PlainOps;
#include "enginesteps.inc"
} // namespace
} // namespace ScalarEngine

#if defined(KARSEL_SIMD_LANES)
namespace Sse2Engine {
namespace {
#include "crmathsse2.inc"
#include "crmathlanes.inc"
inline QuadBits largerBits(QuadBits a, QuadBits b) { return choose(a > b, a, b); }
// minps returns its second operand when either is NaN.
inline Quad smallerOf(Quad a, Quad b)
{
    return reinterpret_cast<Quad>(
        _mm_min_ps(reinterpret_cast<__m128>(b), reinterpret_cast<__m128>(a)));
}
inline void leaveVectorState() {}
using ChainOps = CrMathDetail::PlainOps;
#include "enginesteps.inc"
} // namespace
} // namespace Sse2Engine
#if defined(KARSEL_AVX2_LANES)
KARSEL_BEGIN_AVX2_REGION
namespace Avx2Engine {
namespace {
#include "crmathavx2.inc"
#include "crmathlanes.inc"
inline QuadBits largerBits(QuadBits a, QuadBits b)
{
    return reinterpret_cast<QuadBits>(
        _mm_max_epi32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
// The bits of positive floats order as the floats do: an integer minimum
// takes one cycle where minps takes four. The engine calls it only where no
// NaN can come.
inline Quad smallerOf(Quad a, Quad b)
{
    return reinterpret_cast<Quad>(
        _mm_min_epi32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
// The compiler does not clear the upper halves of the vector registers on
// every way out (the gathers' inline assembly hides their use): left dirty,
// they would slow down every SSE instruction the host runs afterwards.
inline void leaveVectorState() { _mm256_zeroupper(); }
using ChainOps = FusedOps;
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
