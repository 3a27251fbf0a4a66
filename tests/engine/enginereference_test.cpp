// The engine against the plain reference model, bit for bit, over settings,
// rates, block splits, sidechain wiring and settings changes mid-stream.
#include <gtest/gtest.h>

#include <string>

#include "compressorengine.h"
#include "enginetestsupport.h"
#include "referencecompressor.h"

namespace Karsel::Test
{
namespace
{

// Wraps the positional order of CompSettings (input gain, output gain, mode, detector) so that the
// case tables and change lists read as one call per settings value.
CompSettings make(int in, int out, int mode, int detector)
{
    return {in, out, mode, detector};
}

// One parameterized case: sample rate, the block size passed to prepare, the cycle of block sizes
// fed to render, the starting settings, which sidechain pointers are passed, and settings switches
// keyed by frame.
struct ReferenceCase
{
    std::string name;
    double rate;
    int maxBlock;
    std::vector<int> split;
    CompSettings settings;
    SideInput side;
    std::vector<SettingsChange> changes;
};

// Each case is run for 0.7 s. OddStepsAndMode and OutOfRangeDetectorIsMain pass values outside the
// usual ranges, and both models must treat them alike. BlocksLongerThanLevels96k feeds 1000-frame
// blocks after prepare with 48. GainChangesEveryBlock48k switches at frames 1280, 1344 and 1408,
// which start three consecutive 64-frame blocks.
std::vector<ReferenceCase> referenceCases()
{
    return {
        {"NormalMain44k", 44100, 512, {512}, make(30, 30, 1, 0), SideInput::None, {}},
        {"FastMainHot48k", 48000, 512, {1, 7, 64, 300}, make(42, 24, 0, 0), SideInput::None, {}},
        {"SlowMain96k", 96000, 333, {333}, make(50, 10, 2, 0), SideInput::None, {}},
        {"FastMain8kShortAttack", 8000, 64, {64, 13}, make(45, 30, 0, 0), SideInput::None, {}},
        {"OddStepsAndMode", 44100, 512, {200}, make(75, -5, 7, 0), SideInput::None, {}},
        {"OutOfRangeDetectorIsMain", 48000, 256, {256}, make(36, 30, 1, 5), SideInput::Stereo, {}},
        {"SidechainStereo48k", 48000, 128, {128, 1, 77}, make(36, 30, 1, 1), SideInput::Stereo, {}},
        {"SidechainLeftOnly44k", 44100, 512, {512}, make(30, 33, 0, 1), SideInput::LeftOnly, {}},
        {"SidechainRightOnly44k", 44100, 512, {99}, make(30, 30, 2, 1), SideInput::RightOnly, {}},
        {"SidechainMissing", 44100, 512, {512}, make(48, 30, 1, 1), SideInput::None, {}},
        {"SidechainFast8k", 8000, 32, {32}, make(40, 40, 0, 1), SideInput::Stereo, {}},
        {"BlocksLongerThanLevels96k",
         96000,
         48,
         {1000, 1, 48},
         make(38, 30, 2, 1),
         SideInput::Stereo,
         {}},
        {"GainAndModeChanges44k",
         44100,
         512,
         {512, 31},
         make(30, 30, 1, 0),
         SideInput::Stereo,
         {{6000, make(55, 0, 1, 0)},
          {12000, make(10, 60, 0, 0)},
          {18000, make(44, 12, 2, 1)},
          {24000, make(44, 12, 2, 0)},
          {27000, make(-20, 90, 0, 1)}}},
        {"GainChangesEveryBlock48k",
         48000,
         64,
         {64},
         make(30, 30, 0, 0),
         SideInput::None,
         {{640, make(31, 29, 0, 0)},
          {1280, make(60, 29, 0, 0)},
          {1344, make(0, 60, 0, 0)},
          {1408, make(45, 30, 1, 0)}}},
    };
}

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class EngineMatchesReference : public ::testing::TestWithParam<ReferenceCase>
{
};

// Engine and reference get the same settings, rate, block limit, signal and block schedule; any
// difference in output, recorded levels or per-block reduction therefore comes from the processing
// itself.
TEST_P(EngineMatchesReference, BitForBit)
{
    const ReferenceCase& c = GetParam();
    // 0.7 s of audio: 30870 frames at 44100 Hz, so every change in GainAndModeChanges44k, the last
    // at 27000, falls inside the run. At 8000 Hz it is 5600 frames, 175 blocks of 32.
    const std::size_t frames = static_cast<std::size_t>(c.rate * 0.7);
    // The main and sidechain signals use different scales and seeds, so their bursts do not line
    // up and sidechain detection differs from main detection.
    const Stereo in = burstySignal(frames, c.rate, 1.0f, 3);
    const Stereo side = burstySignal(frames, c.rate, 0.8f, 6);

    CompressorEngine engine;
    ReferenceCompressor reference;
    // Settings are applied before prepare, in the same order on both models, so that set-up sees
    // identical settings on each side.
    engine.setSettings(c.settings);
    reference.setSettings(c.settings);
    engine.prepare(c.rate, c.maxBlock);
    reference.prepare(c.rate, c.maxBlock);

    const Rendered got = render(engine, in, &side, c.side, c.split, c.changes);
    const Rendered want = render(reference, in, &side, c.side, c.split, c.changes);

    // Compared as bit patterns, so even a last-bit rounding difference or a sign of zero fails,
    // and the reported index points at the first diverging sample.
    EXPECT_EQ(firstBitDifference(got.out.left, want.out.left), -1);
    EXPECT_EQ(firstBitDifference(got.out.right, want.out.right), -1);
    // render keeps at most n level values per block, cut to the length of the engine's level
    // array. Blocks longer than that array are therefore compared only on the recorded prefix.
    EXPECT_EQ(firstBitDifference(got.levels.left, want.levels.left), -1);
    EXPECT_EQ(firstBitDifference(got.levels.right, want.levels.right), -1);
    // Compared by value: a block without reduction may give -0 or 0.
    ASSERT_EQ(got.blockGainReduction.size(), want.blockGainReduction.size());
    for (std::size_t b = 0; b < got.blockGainReduction.size(); ++b)
        ASSERT_EQ(got.blockGainReduction[b], want.blockGainReduction[b]) << "block " << b;

    // The case must actually compress somewhere, or it proves little.
    float deepest = 0.0f;
    // The reductions are positive dB figures, so the deepest one is the maximum. Starting from 0
    // means a run without any reduction stays at 0.
    for (const float gr : got.blockGainReduction)
        deepest = std::max(deepest, gr);
    // These two cases are exempt from the depth check. For them only exact agreement with the
    // reference is tested.
    if (c.name != "SidechainMissing" && c.name != "SidechainRightOnly44k")
    {
        EXPECT_GT(deepest, 3.0f);
    }
}

// The suffix names each instance after its case, so a failure reads as, for example,
// Cases/EngineMatchesReference.BitForBit/SlowMain96k.
INSTANTIATE_TEST_SUITE_P(Cases, EngineMatchesReference, ::testing::ValuesIn(referenceCases()),
                         [](const auto& info) { return info.param.name; });

// The set-up, recomputed literally by the reference, whose double exp and pow
// are MPFR's correctly rounded ones: every float the engine stores, at the
// standard rates (and 8 kHz), in every mode and for every gain step. A
// platform whose exp or pow rounds differently shows here.
TEST(EngineSetUp, MatchesReferenceAtEveryRateModeAndGainStep)
{
    // Ten rates, from 8 kHz up to 192 kHz, including both 44.1 kHz and 48 kHz families.
    const double rates[] = {8000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
    for (const double rate : rates)
    {
        for (const int mode : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, mode " << mode);
            CompressorEngine engine;
            ReferenceCompressor reference;
            // Input and output gains differ (17 against 44), so a target computed from the wrong
            // gain would not match by chance.
            engine.setSettings(make(17, 44, mode, 0));
            reference.setSettings(make(17, 44, mode, 0));
            engine.prepare(rate, 100);
            reference.prepare(rate, 100);
            for (int ch = 0; ch < 2; ++ch)
            {
                // Reads the engine's stored coefficients directly and compares them with
                // operator==, so they must agree exactly, not just within a tolerance.
                EXPECT_EQ(engine.channel[ch].inputStage.lowCoef, reference.inputStage[ch].lowCoef);
                EXPECT_EQ(engine.channel[ch].inputStage.smoothCoef,
                          reference.inputStage[ch].smoothCoef);
                EXPECT_EQ(engine.channel[ch].outputStage.lowCoef,
                          reference.outputStage[ch].lowCoef);
                EXPECT_EQ(engine.channel[ch].outputStage.smoothCoef,
                          reference.outputStage[ch].smoothCoef);
                // The reference keeps one noise coefficient for both channels, so each engine
                // channel is checked against that same value.
                EXPECT_EQ(engine.noiseFilter[ch].coef, reference.noiseCoef);
            }
            EXPECT_EQ(engine.ballistics.attackCoef, reference.attackCoef);
            EXPECT_EQ(engine.ballistics.releaseFastCoef, reference.releaseFastCoef);
            EXPECT_EQ(engine.ballistics.releaseSlowCoef, reference.releaseSlowCoef);
            EXPECT_EQ(engine.ballistics.slowMix, reference.slowMix);
            EXPECT_EQ(engine.gainSmoothCoef, reference.gainSmoothCoef);
            // The gain targets of every step, both directions at once.
            for (int step = 0; step <= 60; ++step)
            {
                // The targets are read straight after setSettings, without processing a block:
                // both models must compute them there. The loop covers 61 pairs, from (0, 60) to
                // (60, 0).
                engine.setSettings(make(step, 60 - step, mode, 0));
                reference.setSettings(make(step, 60 - step, mode, 0));
                ASSERT_EQ(engine.inputGainTarget, reference.inputGainTarget) << "step " << step;
                ASSERT_EQ(engine.outputGainTarget, reference.outputGainTarget) << "step " << step;
            }
        }
    }
}

} // namespace
} // namespace Karsel::Test
