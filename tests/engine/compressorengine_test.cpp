// Set-up, settings intake and the documented behaviour of the compressor
// engine, with the reference numbers it must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compressorengine.h"
#include "enginetestsupport.h"

namespace Karsel::Test
{
namespace
{

// Expected tolerance table, indexed by channel (two) and then by stage (four). It is compared bit
// for bit, so any change to how prepare() draws these values shows up here.
constexpr double kTolerances[2][4] = {
    {1.0024691487845605, 1.0074948608400982, 0.9767053757708888, 1.0225073607562072},
    {0.9821108472744841, 1.0061239969927536, 0.9839940790780889, 1.0106847119169289}};

// Uses EXPECT_EQ rather than a near-comparison, so every entry must match exactly. The streamed
// message names the failing channel and stage, because a plain array comparison would not say
// which entry differs.
void expectTolerancesExact(const CompressorEngine& engine)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int stage = 0; stage < 4; ++stage)
            EXPECT_EQ(engine.tolerance[ch][stage], kTolerances[ch][stage])
                << "channel " << ch << " stage " << stage;
}

// The same table must appear whatever the sample rate or block size, after a second prepare() on
// the same object, and on a separate instance. The draw therefore depends neither on prepare's
// arguments nor on earlier calls.
TEST(EnginePrepare, ToleranceDrawIsFixed)
{
    CompressorEngine engine;
    engine.prepare(48000.0, 512);
    expectTolerancesExact(engine);
    // prepare() sizes each channel's level array to the block size it is given, here 512 entries.
    EXPECT_EQ(engine.inputLevel[0].size(), 512u);
    EXPECT_EQ(engine.inputLevel[1].size(), 512u);

    // A second prepare() with another rate and a much smaller block still yields the identical
    // table. This shows the draw restarts rather than continuing from where the first prepare()
    // left it.
    engine.prepare(44100.0, 64);
    expectTolerancesExact(engine);

    CompressorEngine second;
    second.prepare(96000.0, 1);
    expectTolerancesExact(second);
}

TEST(EnginePrepare, SeedsTwelveGeneratorsInOrder)
{
    CompressorEngine engine;
    // Run noise first so the seeds are proven to be set anew.
    std::vector<float> buffer(256, 0.0f);
    engine.prepare(44100.0, 256);
    // The same buffer is passed as both inputs and both outputs, with no sidechain. It only serves
    // to advance every generator before the second prepare().
    engine.processBlock(buffer.data(), buffer.data(), buffer.data(), buffer.data(), 256, nullptr,
                        nullptr);
    // If prepare() did not write every seed again, the states below would still carry the advance
    // from the block above and would not match.
    engine.prepare(44100.0, 256);

    const auto& l = engine.channel[0];
    const auto& r = engine.channel[1];
    // The order is left channel input stage, cell, stage 1, stage 2, output stage; then the same
    // five for the right channel; then the two noise-floor generators. The failure message counts
    // generators from 1 in this order.
    const std::uint32_t seeds[12] = {l.inputStage.noise.state,
                                     l.cellNoise.state,
                                     l.stage1Noise.state,
                                     l.stage2Noise.state,
                                     l.outputStage.noise.state,
                                     r.inputStage.noise.state,
                                     r.cellNoise.state,
                                     r.stage1Noise.state,
                                     r.stage2Noise.state,
                                     r.outputStage.noise.state,
                                     engine.noiseFloorRng[0].state,
                                     engine.noiseFloorRng[1].state};
    const std::uint32_t expected[12] = {0xFD2479BA, 0x9B5BF373, 0x39936D2C, 0xD7CAE6E5,
                                        0x7602609E, 0x1439DA57, 0xB2715410, 0x50A8CDC9,
                                        0xEEE04782, 0x8D17C13B, 0x2B4F3AF4, 0xC986B4AD};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(seeds[i], expected[i]) << "generator " << i + 1;
}

// The expected values pin both the shift amounts and their order in next(). A different order of
// the three xor-shifts gives other results from the same start state.
TEST(EngineNoise, XorshiftSteps)
{
    Xorshift32 rng;
    rng.state = 1u;
    // 1 -> 0x2001 -> 0x2001 -> 0x42021 (the three steps worked by hand).
    EXPECT_EQ(rng.next(), 0x42021);
    // With only the top bit set, the first left shift pushes every bit out of the 32-bit word.
    // This exercises the unsigned wraparound that the shifts rely on.
    rng.state = 0x80000000u;
    // 0x80000000 << 13 vanishes; >> 17 gives 0x4000; then ^ (0x80004000 << 5).
    const std::int32_t value = rng.next();
    EXPECT_EQ(static_cast<std::uint32_t>(value), 0x80084000u);
    // next() returns a signed 32-bit value, so any state with the top bit set comes back negative.
    // Callers scaling it to audio therefore see both signs.
    EXPECT_LT(value, 0); // read as a signed integer
}

// prepare() must replace a sample rate that is zero, negative, NaN or infinite with 44100 Hz, and
// a block size of zero or below with 1. Every coefficient derived from the rate must then equal
// what a normal prepare(44100, 1) gives.
TEST(EnginePrepare, OddArgumentsFallBack)
{
    const struct
    {
        double rate;
        std::int32_t block;
    } cases[] = {{0.0, 0},
                 {-1.0, -5},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 0}};
    // The reference engine is prepared with the fallback values directly. That lets derived
    // coefficients be compared with exact equality instead of a tolerance.
    CompressorEngine reference;
    reference.prepare(44100.0, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << ", " << c.block);
        CompressorEngine engine;
        engine.prepare(c.rate, c.block);
        // The ballistics object keeps its own copy of the rate, and it must receive the fallback
        // too, not the raw argument.
        EXPECT_EQ(engine.sampleRate, 44100.0);
        EXPECT_EQ(engine.ballistics.sampleRate, 44100.0);
        EXPECT_EQ(engine.inputLevel[0].size(), 1u);
        EXPECT_EQ(engine.inputLevel[1].size(), 1u);
        EXPECT_EQ(engine.gainSmoothCoef, reference.gainSmoothCoef);
        EXPECT_EQ(engine.ballistics.attackCoef, reference.ballistics.attackCoef);
        EXPECT_EQ(engine.channel[1].outputStage.smoothCoef,
                  reference.channel[1].outputStage.smoothCoef);
    }
}

// The tabled coefficients fit coef = 1 - exp(-1000 / (ms * rate)). For example, 150 ms at 44100 Hz
// gives 1 - exp(-1/6615) ≈ 1.5116e-4, and a 0.3 ms attack gives 1 - exp(-1/13.23) ≈ 0.0728.
TEST(EnginePrepare, CoefficientExamples)
{
    const struct
    {
        double rate;
        int mode;
        double attack, releaseFast, releaseSlow;
    } cases[] = {
        {44100, 0, 0.22, 3.7786e-4, 8.7211e-5},
        {44100, 1, 0.072800, 1.5116e-4, 3.2393e-5},
        {44100, 2, 0.027947, 5.6688e-5, 1.5117e-5},
    };
    // Half a unit of the fifth significant digit.
    const auto near = [](double got, double want)
    { return std::fabs(got - want) <= 5e-5 * std::fabs(want); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, mode " << c.mode);
        CompressorEngine engine;
        // Settings are given before prepare(). The mode chosen here must therefore be kept and
        // applied when prepare() computes the coefficients.
        engine.setSettings({30, 30, c.mode, 0});
        engine.prepare(c.rate, 64);
        EXPECT_PRED2(near, engine.ballistics.attackCoef, c.attack);
        EXPECT_PRED2(near, engine.ballistics.releaseFastCoef, c.releaseFast);
        EXPECT_PRED2(near, engine.ballistics.releaseSlowCoef, c.releaseSlow);
    }

    // At 96 kHz the fast attack comes out at 0.18806. That is below the 0.22 ceiling, so it passes
    // through unchanged.
    CompressorEngine fast96k;
    fast96k.setSettings({30, 30, kModeFast, 0});
    fast96k.prepare(96000, 64);
    EXPECT_PRED2(near, fast96k.ballistics.attackCoef, 0.18806); // below the cap

    CompressorEngine fast;
    fast.setSettings({30, 30, kModeFast, 0});
    fast.prepare(44100, 64);
    // At 44100 Hz the same attack time would give about 0.3646. The coefficient is then clamped to
    // exactly 0.22f, which is why the check is exact equality against a float literal.
    EXPECT_EQ(fast.ballistics.attackCoef, 0.22f); // capped; uncapped about 0.3646

    // An engine with default settings gives the gain-glide and noise-filter coefficients. Both
    // channels' noise filters must share one coefficient.
    CompressorEngine engine;
    engine.prepare(44100, 64);
    EXPECT_PRED2(near, engine.gainSmoothCoef, 0.0011331);
    EXPECT_PRED2(near, engine.noiseFilter[0].coef, 0.77379);
    EXPECT_EQ(engine.noiseFilter[1].coef, engine.noiseFilter[0].coef);
}

// The targets follow 10^((step - 30) / 20): one dB per step, unity at step 30. For example, step
// 45 gives 10^(15/20) ≈ 5.6234. Steps outside 0..60 are clamped when the gain is computed: -5
// gives the step-0 gain and 75 gives the step-60 gain.
TEST(EngineSettings, GainTargetsFromSteps)
{
    const struct
    {
        int step;
        float target;
    } cases[] = {{0, 0.031622775f},  {30, 1.0f},       {60, 31.622776f},
                 {-5, 0.031622775f}, {75, 31.622776f}, {45, 5.6234132f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        CompressorEngine engine;
        engine.prepare(44100, 16);
        // The same step goes to input and output, so the two targets must come out equal.
        engine.setSettings({c.step, c.step, 1, 0});
        EXPECT_FLOAT_EQ(engine.inputGainTarget, c.target);
        EXPECT_EQ(engine.outputGainTarget, engine.inputGainTarget);
        // The stored settings keep the raw step, for example -5 or 75, even though the gain used
        // the clamped value.
        EXPECT_EQ(engine.settings.inputStep, c.step);
        EXPECT_EQ(engine.settings.outputStep, c.step);
    }
}

TEST(EngineSettings, UnknownModeTakesNormalTimings)
{
    CompressorEngine normal;
    normal.prepare(44100, 16);
    for (const int mode : {7, -1, 3})
    {
        CompressorEngine engine;
        // Starting from fast timings shows that an unknown mode really overwrites them rather than
        // leaving the previous ones in place.
        engine.setSettings({30, 30, kModeFast, 0});
        engine.prepare(44100, 16);
        engine.setSettings({30, 30, mode, 0});
        EXPECT_EQ(engine.settings.mode, mode);
        EXPECT_EQ(engine.ballistics.attackMs, 0.3);
        EXPECT_EQ(engine.ballistics.releaseFastMs, 150.0);
        EXPECT_EQ(engine.ballistics.releaseSlowMs, 700.0);
        EXPECT_EQ(engine.ballistics.slowMix, 0.4);
        EXPECT_EQ(engine.ballistics.attackCoef, normal.ballistics.attackCoef);
        EXPECT_EQ(engine.ballistics.releaseSlowCoef, normal.ballistics.releaseSlowCoef);
    }
    // timingsForMode() can be queried without an engine. Mode 0 has a 260 ms slow release and mode
    // 2 has a slow mix of 0.52.
    EXPECT_EQ(timingsForMode(0).releaseSlowMs, 260.0);
    EXPECT_EQ(timingsForMode(2).slowMix, 0.52);
}

// setSettings() compares the new settings with the stored ones and returns early when they are
// equal. Default settings equal {30, 30, 1, 0}, since passing those leaves the planted markers
// untouched.
TEST(EngineSettings, EqualSettingsChangeNothingAndAnyDifferenceRecomputes)
{
    CompressorEngine engine;
    engine.prepare(48000, 16);
    // Markers in derived members reveal whether the settings were re-applied.
    engine.inputGainTarget = 7.0f;
    engine.ballistics.attackCoef = 0.5f;
    engine.setSettings({30, 30, 1, 0});
    EXPECT_EQ(engine.inputGainTarget, 7.0f);
    EXPECT_EQ(engine.ballistics.attackCoef, 0.5f);

    // Changing only the detector still re-derives everything. The gain target returns to 1.0 and
    // the attack coefficient matches a freshly prepared engine.
    engine.setSettings({30, 30, 1, 1}); // the detector alone
    EXPECT_EQ(engine.settings.detector, 1);
    EXPECT_EQ(engine.inputGainTarget, 1.0f);
    CompressorEngine fresh;
    fresh.prepare(48000, 16);
    EXPECT_EQ(engine.ballistics.attackCoef, fresh.ballistics.attackCoef);

    // Each member on its own counts as a difference.
    const CompSettings changes[] = {{31, 30, 1, 1}, {31, 29, 1, 1}, {31, 29, 2, 1}};
    for (const CompSettings& s : changes)
    {
        engine.inputGainTarget = 7.0f;
        engine.setSettings(s);
        EXPECT_NE(engine.inputGainTarget, 7.0f);
        EXPECT_TRUE(engine.settings == s);
    }
}

// prepare() snaps the running gains onto their targets, so audio starts without a glide.
TEST(EngineSettings, PrepareStartsAtTargetsAndSetSettingsGlides)
{
    CompressorEngine engine;
    engine.setSettings({40, 20, 1, 0});
    engine.prepare(44100, 8);
    EXPECT_EQ(engine.inputGain, engine.inputGainTarget);
    EXPECT_EQ(engine.outputGain, engine.outputGainTarget);

    const float before = engine.inputGain;
    // setSettings() moves only the targets. The running gain changes one smoothing step per
    // processed sample, as gain += (target - gain) * gainSmoothCoef.
    engine.setSettings({50, 20, 1, 0});
    EXPECT_EQ(engine.inputGain, before); // nothing moves until audio runs
    const float zero[1] = {0.0f};
    float out[2];
    engine.processBlock(zero, zero, out, out + 1, 1, nullptr, nullptr);
    // The expression is written in the engine's operand order so the float result matches bit for
    // bit. From step 40 (≈3.1623) toward step 50 (10.0), with a coefficient near 0.0011331, one
    // sample moves the gain to about 3.1700.
    EXPECT_EQ(engine.inputGain,
              ((engine.inputGainTarget - before) * engine.gainSmoothCoef) + before);
    EXPECT_LT(engine.inputGain, engine.inputGainTarget);
}

// reset() clears filter, envelope and gain-reduction state. It leaves the noise generators,
// coefficients, level arrays, settings, gain glide and tolerance table as they were.
TEST(EngineReset, ClearsSignalStateOnly)
{
    CompressorEngine engine;
    engine.prepare(44100, 512);
    const Stereo loud = burstySignal(512, 44100, 2.0f, 0);
    std::vector<float> outL(512), outR(512);
    engine.processBlock(loud.left.data(), loud.right.data(), outL.data(), outR.data(), 512, nullptr,
                        nullptr);
    engine.setSettings({50, 10, 2, 0}); // a glide in progress after one more block
    engine.processBlock(loud.left.data(), loud.right.data(), outL.data(), outR.data(), 512, nullptr,
                        nullptr);
    // A reduction above 1 dB must exist first, so that clearing it is observable. The detector is
    // 0 and there is no sidechain here, so the main input drives the reduction.
    ASSERT_GT(engine.blockGainReductionDb, 1.0f);

    // The engine is copied by value to keep a full snapshot for the comparisons that follow.
    const CompressorEngine before = engine;
    engine.reset();

    EXPECT_EQ(engine.gain, 1.0f);
    EXPECT_EQ(engine.envFast, 0.0f);
    EXPECT_EQ(engine.envSlow, 0.0f);
    EXPECT_EQ(engine.blockGainReductionDb, 0.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& now = engine.channel[ch];
        const auto& was = before.channel[ch];
        EXPECT_EQ(now.inputStage.lowState, 0.0f);
        EXPECT_EQ(now.inputStage.smoothState, 0.0f);
        EXPECT_EQ(now.outputStage.lowState, 0.0f);
        EXPECT_EQ(now.outputStage.smoothState, 0.0f);
        EXPECT_EQ(engine.noiseFilter[ch].state, 0.0f);
        // The noise goes on where it stood.
        EXPECT_EQ(now.inputStage.noise.state, was.inputStage.noise.state);
        EXPECT_EQ(now.cellNoise.state, was.cellNoise.state);
        EXPECT_EQ(now.stage1Noise.state, was.stage1Noise.state);
        EXPECT_EQ(now.stage2Noise.state, was.stage2Noise.state);
        EXPECT_EQ(now.outputStage.noise.state, was.outputStage.noise.state);
        EXPECT_EQ(engine.noiseFloorRng[ch].state, before.noiseFloorRng[ch].state);
        EXPECT_EQ(now.inputStage.lowCoef, was.inputStage.lowCoef);
        EXPECT_EQ(engine.noiseFilter[ch].coef, before.noiseFilter[ch].coef);
        EXPECT_EQ(engine.inputLevel[ch], before.inputLevel[ch]);
    }
    // 0x9B5BF373 is the cell generator's seed right after prepare(). Differing from it shows the
    // generators had advanced and reset() did not seed them again.
    EXPECT_NE(engine.channel[0].cellNoise.state, 0x9B5BF373u);
    // The glide goes on.
    EXPECT_EQ(engine.inputGain, before.inputGain);
    EXPECT_EQ(engine.outputGain, before.outputGain);
    EXPECT_NE(engine.inputGain, engine.inputGainTarget);
    EXPECT_TRUE(engine.settings == before.settings);
    EXPECT_EQ(engine.ballistics.releaseSlowCoef, before.ballistics.releaseSlowCoef);
    EXPECT_EQ(engine.tolerance[1][3], before.tolerance[1][3]);
}

// gainForReduction() maps a reduction in dB to a linear gain. Zero or negative reductions give
// exactly 1. It is not a plain dB conversion: 6 dB gives about 0.5043 against 10^(-6/20) ≈ 0.5012,
// and 20 dB gives 0.1101 rather than 0.1.
TEST(EngineGainLaw, Examples)
{
    EXPECT_EQ(CompressorEngine::gainForReduction(0.0f), 1.0f);
    EXPECT_EQ(CompressorEngine::gainForReduction(-3.0f), 1.0f);
    const float tiny = CompressorEngine::gainForReduction(1e-9f);
    EXPECT_LT(tiny, 1.0f);
    EXPECT_NEAR(tiny, 0.999999f, 1e-7f);
    EXPECT_NEAR(CompressorEngine::gainForReduction(6.0f), 0.5043f, 5e-5f);
    EXPECT_NEAR(CompressorEngine::gainForReduction(20.0f), 0.1101f, 5e-5f);
    EXPECT_NEAR(CompressorEngine::gainForReduction(60.0f), 0.01342f, 5e-6f);
    // Even an enormous reduction stays at about 0.012443, no lower than 0.0126 / 1.0126.
    EXPECT_NEAR(CompressorEngine::gainForReduction(1e30f), 0.012443f, 5e-7f);
    EXPECT_GE(CompressorEngine::gainForReduction(1e30f), 0.0126f / 1.0126f - 1e-7f);
    // It falls steadily with the reduction.
    float previous = 1.0f;
    // Steps of 0.5 dB from 0.5 to 79.5 check that the gain falls strictly at every step, so the
    // curve has no flat or rising part in that range.
    for (float gr = 0.5f; gr < 80.0f; gr += 0.5f)
    {
        const float g = CompressorEngine::gainForReduction(gr);
        EXPECT_LT(g, previous) << gr;
        previous = g;
    }
}

TEST(EngineSignal, SilenceAfterPrepareIsTheSameNoiseFloorEveryTime)
{
    constexpr std::size_t kFrames = 44100;
    const Stereo silence{std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)};
    CompressorEngine engine;
    engine.prepare(44100, 512);
    // One second of silence in blocks of 512 still yields output, because the engine adds its own
    // noise.
    const Rendered first = render(engine, silence, nullptr, SideInput::None, {512});

    double sum = 0.0;
    for (std::size_t i = 0; i < kFrames; ++i)
        sum += double(first.out.left[i]) * first.out.left[i] +
               double(first.out.right[i]) * first.out.right[i];
    // Averages the squared samples of both channels over all 2 * kFrames values and converts the
    // mean power to dB. The sum is kept in double so small values are not lost.
    const double rmsDb = 10.0 * std::log10(sum / (2.0 * kFrames));
    EXPECT_LT(peakOf(first.out.left), 1e-4f);
    EXPECT_LT(peakOf(first.out.right), 1e-4f);
    EXPECT_GT(peakOf(first.out.left), 0.0f);
    // The noise must be non-zero but stay under 1e-4 peak, near -94 dB RMS, with no gain reduction
    // at all.
    EXPECT_NEAR(rmsDb, -94.0, 1.0);
    for (const float gr : first.blockGainReduction)
        ASSERT_EQ(gr, 0.0f);

    // Because prepare() seeds every generator again, a second run must reproduce the first bit for
    // bit.
    engine.prepare(44100, 512);
    const Rendered again = render(engine, silence, nullptr, SideInput::None, {512});
    EXPECT_EQ(firstBitDifference(first.out.left, again.out.left), -1);
    EXPECT_EQ(firstBitDifference(first.out.right, again.out.right), -1);

    // After a reset the noise goes on instead of restarting.
    engine.reset();
    const Rendered afterReset = render(engine, silence, nullptr, SideInput::None, {512});
    EXPECT_NE(firstBitDifference(first.out.left, afterReset.out.left), -1);
}

// A 1 kHz sine at three peak levels for two seconds. Between peaks 0.2 and 1.0 the input rises
// about 14 dB, the reduction rises 10.4 dB, and the output peak rises about 3.6 dB (0.120 to
// 0.182).
TEST(EngineSignal, SineReductionAndOutputPeak)
{
    const struct
    {
        float peak;
        float reductionDb;
        float outputPeak;
    } cases[] = {{0.05f, 0.0f, -1.0f}, {0.2f, 4.5f, 0.120f}, {1.0f, 14.9f, 0.182f}};
    constexpr double kRate = 44100.0;
    constexpr std::size_t kFrames = 2 * 44100;
    constexpr std::size_t kTail = 4410; // the last 100 ms, ten blocks of 441
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.peak);
        CompressorEngine engine;
        engine.prepare(kRate, 441);
        const Rendered r =
            render(engine, sine(kFrames, kRate, 1000.0, c.peak), nullptr, SideInput::None, {441});
        float reduction = 0.0f;
        // Takes the largest per-block reduction over the last ten blocks, which is the last 100
        // ms.
        for (std::size_t b = r.blockGainReduction.size() - 10; b < r.blockGainReduction.size(); ++b)
            reduction = std::max(reduction, r.blockGainReduction[b]);
        // A case with zero expected reduction only checks that the reduction is exactly zero; its
        // output peak is not compared.
        if (c.reductionDb == 0.0f)
        {
            EXPECT_EQ(reduction, 0.0f);
            continue;
        }
        EXPECT_NEAR(reduction, c.reductionDb, 0.1f);
        // Peaks are taken only from the last 4410 samples of each channel, after the gain has
        // settled.
        const float outPeak =
            std::max(peakOf(r.out.left, kFrames - kTail), peakOf(r.out.right, kFrames - kTail));
        EXPECT_NEAR(outPeak, c.outputPeak, 0.002f);
    }
}

// Output, and the left level array, must be bit-identical whether audio arrives in blocks of 512,
// 64 or 1. This holds for both detector settings and with a stereo sidechain, even though
// prepare() was given 512.
TEST(EngineSignal, BlockSplitsAndInPlaceGiveIdenticalSamples)
{
    constexpr double kRate = 48000.0;
    const Stereo in = burstySignal(24000, kRate, 1.0f, 1);
    const Stereo side = burstySignal(24000, kRate, 1.0f, 4);
    for (const int detector : {0, 1})
    {
        SCOPED_TRACE(detector);
        const auto run = [&](int block)
        {
            CompressorEngine engine;
            engine.setSettings({40, 30, 0, detector});
            engine.prepare(kRate, 512);
            return render(engine, in, &side, SideInput::Stereo, {block});
        };
        const Rendered whole = run(512);
        for (const int block : {1, 64})
        {
            const Rendered split = run(block);
            EXPECT_EQ(firstBitDifference(whole.out.left, split.out.left), -1) << block;
            EXPECT_EQ(firstBitDifference(whole.out.right, split.out.right), -1) << block;
            EXPECT_EQ(firstBitDifference(whole.levels.left, split.levels.left), -1) << block;
        }

        // In place: the outputs overwrite the inputs.
        CompressorEngine engine;
        engine.setSettings({40, 30, 0, detector});
        engine.prepare(kRate, 512);
        Stereo buffer = in;
        for (std::size_t pos = 0; pos < buffer.left.size(); pos += 512)
        {
            // 24000 frames give 46 full blocks of 512 and a final block of 448, so a block shorter
            // than the others is also covered.
            const int n = static_cast<int>(std::min<std::size_t>(512, buffer.left.size() - pos));
            // Inputs and outputs share memory here, so the result must not depend on outputs being
            // written before inputs are read.
            engine.processBlock(buffer.left.data() + pos, buffer.right.data() + pos,
                                buffer.left.data() + pos, buffer.right.data() + pos, n,
                                side.left.data() + pos, side.right.data() + pos);
        }
        EXPECT_EQ(firstBitDifference(whole.out.left, buffer.left), -1);
        EXPECT_EQ(firstBitDifference(whole.out.right, buffer.right), -1);
    }
}

// The reference run gets the same signal as a separate sidechain argument. The aliased run passes
// one array per channel as input, output and sidechain. Equal results show the aliasing changes
// nothing; 4096 frames divide into 16 blocks of 256.
TEST(EngineSignal, SidechainOutputMayOverwriteTheSidechain)
{
    // Main, sidechain and output all one array per channel.
    constexpr double kRate = 44100.0;
    const Stereo in = burstySignal(4096, kRate, 1.0f, 2);
    CompressorEngine separate;
    separate.setSettings({36, 30, 1, 1});
    separate.prepare(kRate, 256);
    const Rendered want = render(separate, in, &in, SideInput::Stereo, {256});

    CompressorEngine engine;
    engine.setSettings({36, 30, 1, 1});
    engine.prepare(kRate, 256);
    Stereo buffer = in;
    for (std::size_t pos = 0; pos < buffer.left.size(); pos += 256)
    {
        float* l = buffer.left.data() + pos;
        float* r = buffer.right.data() + pos;
        engine.processBlock(l, r, l, r, 256, l, r);
    }
    EXPECT_EQ(firstBitDifference(want.out.left, buffer.left), -1);
    EXPECT_EQ(firstBitDifference(want.out.right, buffer.right), -1);
}

// With detector 1 the sidechain drives the reduction. A null sidechain yields no reduction even
// for a loud main input, and the fast envelope stays at zero.
TEST(EngineSidechain, MissingSidechainGivesNoNewReductionAndReleases)
{
    constexpr double kRate = 44100.0;
    const Stereo loud = burstySignal(8192, kRate, 2.0f, 0);
    CompressorEngine engine;
    engine.setSettings({45, 30, 1, 1});
    engine.prepare(kRate, 512);
    const Rendered noSide = render(engine, loud, nullptr, SideInput::None, {512});
    for (const float gr : noSide.blockGainReduction)
        ASSERT_EQ(gr, 0.0f);
    EXPECT_EQ(engine.envFast, 0.0f);

    // Build up a reduction from the sidechain, then take the sidechain away.
    render(engine, loud, &loud, SideInput::Stereo, {512});
    const float fast = engine.envFast;
    const float slow = engine.envSlow;
    ASSERT_GT(fast, 1.0f);
    const float zero[1] = {0.0f};
    float out[2];
    // A single sample without a sidechain gives the detector a target of zero. Each envelope takes
    // one release step, env += (0 - env) * coef, in exactly this operand order.
    engine.processBlock(zero, zero, out, out + 1, 1, nullptr, nullptr);
    EXPECT_EQ(engine.envFast, ((0.0f - fast) * engine.ballistics.releaseFastCoef) + fast);
    EXPECT_EQ(engine.envSlow, ((0.0f - slow) * engine.ballistics.releaseSlowCoef) + slow);
}

// The LeftOnly wiring must match feeding the left sidechain signal to both sidechain inputs. A
// different right channel in stereo wiring changes the result, so both sidechain channels feed the
// detector when given.
TEST(EngineSidechain, LeftOnlyEqualsLeftOnBothChannels)
{
    constexpr double kRate = 48000.0;
    const Stereo in = burstySignal(12000, kRate, 1.0f, 5);
    const Stereo side = burstySignal(12000, kRate, 1.5f, 2);
    const Stereo leftTwice{side.left, side.left};
    const auto run = [&](const Stereo& sc, SideInput wiring)
    {
        CompressorEngine engine;
        engine.setSettings({30, 30, 0, 1});
        engine.prepare(kRate, 300);
        return render(engine, in, &sc, wiring, {300});
    };
    const Rendered leftOnly = run(side, SideInput::LeftOnly);
    const Rendered both = run(leftTwice, SideInput::Stereo);
    const Rendered stereo = run(side, SideInput::Stereo);
    EXPECT_EQ(firstBitDifference(leftOnly.out.left, both.out.left), -1);
    EXPECT_EQ(firstBitDifference(leftOnly.out.right, both.out.right), -1);
    // ... and the right sidechain channel does count when it is given.
    EXPECT_NE(firstBitDifference(leftOnly.out.left, stereo.out.left), -1);
}

// The main input is silent, so only the sidechain drives the envelopes. After 8192 samples both
// envelopes settle on the same value.
TEST(EngineSidechain, LevelIsMeasuredAfterTheInputGain)
{
    // A steady sidechain level: the envelopes settle on the target, which is
    // 0.75 dB per dB above -20 dBFS.
    constexpr double kRate = 44100.0;
    const std::vector<float> steady(8192, 0.5f);
    const Stereo side{steady, steady};
    const Stereo quiet{std::vector<float>(8192, 0.0f), std::vector<float>(8192, 0.0f)};
    const auto settled = [&](int inputStep)
    {
        CompressorEngine engine;
        engine.setSettings({inputStep, 30, 1, 1});
        engine.prepare(kRate, 512);
        render(engine, quiet, &side, SideInput::Stereo, {512});
        EXPECT_NEAR(engine.envFast, engine.envSlow, 1e-4f);
        return engine.envFast;
    };
    const float at30 = settled(30);
    const float at36 = settled(36);
    // At step 30 a level of 0.5 gives 15 * log10(0.5) + 15 ≈ 10.485 dB, which is 0.75 * (-6.02 +
    // 20).
    EXPECT_NEAR(at30, 15.0f * std::log10(0.5f) + 15.0f, 1e-3f);
    // Raising the input step by 6 also raises the measured sidechain level by 6 dB. The settled
    // envelope therefore rises by 0.75 * 6 = 4.5 dB.
    EXPECT_NEAR((at36 - at30) / 0.75f, 6.0f, 0.01f);
}

// Starting from a zero envelope with a 15 dB target, the first sample moves the fast envelope by
// 15 * min(4 * attackCoef, 1).
TEST(EngineSidechain, AttackIsFourTimesFasterAndCappedAtOne)
{
    const float one[1] = {1.0f};
    const float zero[1] = {0.0f};
    float out[2];
    const auto firstSample = [&](int mode, float forcedAttack)
    {
        CompressorEngine engine;
        engine.setSettings({30, 30, mode, 1});
        engine.prepare(44100, 16);
        if (forcedAttack > 0.0f)
            engine.ballistics.attackCoef = forcedAttack;
        const float attack = engine.ballistics.attackCoef;
        // Level 1.0 at step 30: log10 = 0, so the target is 15 dB.
        engine.processBlock(zero, zero, out, out + 1, 1, one, one);
        return std::pair<float, float>(engine.envFast, attack);
    };
    const auto fast = firstSample(kModeFast, 0.0f);
    EXPECT_EQ(fast.second, 0.22f);
    // Fast mode: 4 * 0.22 = 0.88, so the envelope reaches 13.2 dB after one sample.
    EXPECT_EQ(fast.first, 15.0f * (0.22f * 4.0f));
    const auto normal = firstSample(kModeNormal, 0.0f);
    EXPECT_EQ(normal.first, 15.0f * (normal.second * 4.0f));
    // A forced coefficient of 0.3 gives 4 * 0.3 = 1.2, which is capped at 1. The envelope lands
    // exactly on the 15 dB target.
    const auto capped = firstSample(kModeNormal, 0.3f);
    EXPECT_EQ(capped.first, 15.0f);
}

// A count of zero or below must return before any work is done: no output writes, no state changes
// and no generator steps. This holds even with a mismatched sidechain (left given, right null).
TEST(EngineBlock, NonPositiveCountTouchesNothing)
{
    CompressorEngine engine;
    engine.prepare(44100, 64);
    const Stereo loud = burstySignal(64, 44100, 3.0f, 0);
    std::vector<float> outL(64), outR(64);
    engine.setSettings({50, 30, 1, 0});
    engine.processBlock(loud.left.data(), loud.right.data(), outL.data(), outR.data(), 64, nullptr,
                        nullptr);
    ASSERT_GT(engine.blockGainReductionDb, 0.0f);
    const CompressorEngine before = engine;
    for (const std::int32_t n : {0, -1, -512})
    {
        float sentinelL[4] = {7.0f, 7.0f, 7.0f, 7.0f};
        float sentinelR[4] = {9.0f, 9.0f, 9.0f, 9.0f};
        engine.processBlock(loud.left.data(), loud.right.data(), sentinelL, sentinelR, n,
                            loud.left.data(), nullptr);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(sentinelL[i], 7.0f);
            EXPECT_EQ(sentinelR[i], 9.0f);
        }
        EXPECT_EQ(engine.blockGainReductionDb, before.blockGainReductionDb);
        EXPECT_EQ(engine.inputGain, before.inputGain);
        EXPECT_EQ(engine.gain, before.gain);
        EXPECT_EQ(engine.envFast, before.envFast);
        EXPECT_EQ(engine.channel[0].cellNoise.state, before.channel[0].cellNoise.state);
        EXPECT_EQ(engine.inputLevel[0], before.inputLevel[0]);
    }
}

// A block longer than the prepared level arrays is processed in full. Output is identical to an
// engine prepared for the whole length, and only the first 16 levels are stored.
TEST(EngineBlock, LongerThanTheLevelArrays)
{
    constexpr double kRate = 44100.0;
    const Stereo in = burstySignal(1000, kRate, 1.0f, 7);
    CompressorEngine small;
    small.prepare(kRate, 16);
    CompressorEngine large;
    large.prepare(kRate, 1000);
    // The small engine's outputs start at 5.0, so matching the large engine shows every one of the
    // 1000 samples was written.
    std::vector<float> smallL(1000, 5.0f), smallR(1000, 5.0f), largeL(1000), largeR(1000);
    small.processBlock(in.left.data(), in.right.data(), smallL.data(), smallR.data(), 1000, nullptr,
                       nullptr);
    large.processBlock(in.left.data(), in.right.data(), largeL.data(), largeR.data(), 1000, nullptr,
                       nullptr);
    EXPECT_EQ(firstBitDifference(smallL, largeL), -1);
    EXPECT_EQ(firstBitDifference(smallR, largeR), -1);
    ASSERT_EQ(small.inputLevel[0].size(), 16u);
    ASSERT_EQ(small.inputLevel[1].size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(small.inputLevel[0][i], large.inputLevel[0][i]);
        EXPECT_EQ(small.inputLevel[1][i], large.inputLevel[1][i]);
    }
    // The sixteenth stored level is non-zero, so the arrays really were filled rather than left at
    // their initial zeros.
    EXPECT_NE(small.inputLevel[0][15], 0.0f);
    EXPECT_EQ(small.blockGainReductionDb, large.blockGainReductionDb);

    // Never prepared: no level arrays, the audio is still processed.
    CompressorEngine unprepared;
    std::vector<float> outL(1000, 5.0f), outR(1000, 5.0f);
    unprepared.processBlock(in.left.data(), in.right.data(), outL.data(), outR.data(), 1000,
                            nullptr, nullptr);
    EXPECT_TRUE(unprepared.inputLevel[0].empty());
    for (const float v : outL)
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 2.0f);
}

// A NaN or infinity anywhere in a block, in the main input or in the sidechain, must bring the
// running state back to what reset() leaves by the end of that block. Later blocks must stay
// finite and compress again.
TEST(EngineRecovery, NonFiniteInputSpoilsOnlyItsOwnBlock)
{
    constexpr double kRate = 48000.0;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float bad;
        int where; // index inside the 256-sample block
        bool inSidechain;
    } cases[] = {
        {nan, 0, false}, {nan, 255, false}, {inf, 100, false}, {-inf, 3, false}, {inf, 10, true}};
    const Stereo music = burstySignal(256 * 12, kRate, 1.0f, 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.bad << " at " << c.where << " sidechain " << c.inSidechain);
        CompressorEngine engine;
        // Detector 1 is chosen when the bad value sits in the sidechain, so that the sidechain
        // actually drives the detector.
        engine.setSettings({40, 30, 1, c.inSidechain ? 1 : 0});
        engine.prepare(kRate, 256);
        std::vector<float> outL(256), outR(256);
        // Finite audio first, so there is a reduction to lose.
        for (int b = 0; b < 4; ++b)
            engine.processBlock(music.left.data() + 256 * b, music.right.data() + 256 * b,
                                outL.data(), outR.data(), 256, music.left.data() + 256 * b,
                                music.right.data() + 256 * b);

        // Copies block 4 (samples 1024 to 1279), the block that follows the four finite blocks.
        // Only its left channel is spoiled.
        Stereo bad{std::vector<float>(music.left.begin() + 1024, music.left.begin() + 1280),
                   std::vector<float>(music.right.begin() + 1024, music.right.begin() + 1280)};
        bad.left[c.where] = c.bad;
        // Exactly one of the main-left and sidechain-left pointers receives the spoiled copy. The
        // other gets the untouched music, and the finite right copy is passed both as main right
        // and as sidechain right.
        const float* scL = c.inSidechain ? bad.left.data() : music.left.data() + 1024;
        const float* inL = c.inSidechain ? music.left.data() + 1024 : bad.left.data();
        engine.processBlock(inL, bad.right.data(), outL.data(), outR.data(), 256, scL,
                            bad.right.data());

        // The running state is back to what reset() leaves.
        EXPECT_EQ(engine.gain, 1.0f);
        EXPECT_EQ(engine.envFast, 0.0f);
        EXPECT_EQ(engine.channel[0].outputStage.smoothState, 0.0f);

        // Processing resumes at block 5, so the signal stays continuous around the spoiled block.
        for (int b = 5; b < 12; ++b)
        {
            engine.processBlock(music.left.data() + 256 * b, music.right.data() + 256 * b,
                                outL.data(), outR.data(), 256, music.left.data() + 256 * b,
                                music.right.data() + 256 * b);
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i]))
                    << "block " << b << " sample " << i;
            ASSERT_TRUE(std::isfinite(engine.blockGainReductionDb));
        }
        EXPECT_GT(engine.blockGainReductionDb, 0.0f); // it compresses again
    }
}

} // namespace
} // namespace Karsel::Test
