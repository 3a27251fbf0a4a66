// The meter laws and the meter output parameter changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compressorengine.h"
#include "meterlaw.h"
#include "parameterchanges.h"
#include "processdatabuilder.h"
#include "processorfixture.h"

namespace FenrowTest
{
namespace
{

using FenrowHost::ParameterChanges;
using FenrowHost::ProcessDataBuilder;
using Karsel::meterValueFromLevel;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The cases pin down a law linear in dB: 12/84 at -60 dBFS puts 0 at -72 dBFS over an 84 dB span,
// so 1.0 (0 dBFS) gives 72/84 ≈ 0.857 and 4.0 (about +12 dB) reaches 1. The sign is ignored. Zero,
// NaN and very small levels give 0, and either infinity gives 1.
TEST(MeterLaw, LevelValues)
{
    struct Case
    {
        float level;
        float value;
    };
    const Case cases[] = {
        {2.0f, 0.9288167f},  {0.5f, 0.78546906f}, {4.0f, 1.0f},    {1.0f, 0.85714287f},
        {-2.0f, 0.9288167f}, {0.0f, 0.0f},        {-0.0f, 0.0f},   {kNaN, 0.0f},
        {kInf, 1.0f},        {-kInf, 1.0f},       {2.5e-4f, 0.0f}, // -72 dBFS and below
        {1e-30f, 0.0f},
    };
    // Each value is compared with exact equality, so any change to the law's float arithmetic
    // shows here. The level is printed when a case fails.
    for (const Case& c : cases)
        EXPECT_EQ(meterValueFromLevel(c.level), c.value) << c.level;
    // -60 dBFS: 12/84.
    EXPECT_NEAR(meterValueFromLevel(0.001f), 12.0f / 84.0f, 1e-6f);
}

// updatePeak stores the sample's magnitude at once, so -1.0 holds 1.0. Otherwise it multiplies the
// hold by 0.9995 per call. After 2000 decaying calls, 0.9995^2000 ≈ e^-1 ≈ 0.368.
TEST(MeterLaw, PeakHoldRisesAtOnceAndDecaysPerSample)
{
    std::atomic<float> hold{0.0f};
    Karsel::FenrowCompProcessor::updatePeak(-1.0f, hold);
    EXPECT_EQ(hold.load(), 1.0f);
    Karsel::FenrowCompProcessor::updatePeak(0.0f, hold);
    EXPECT_EQ(hold.load(), 0.9995f);
    for (int i = 1; i < 2000; ++i)
        Karsel::FenrowCompProcessor::updatePeak(0.0f, hold);
    EXPECT_NEAR(hold.load(), 0.368f, 0.001f);

    // An equal sample lets it decay; a NaN sample is never held.
    hold.store(0.5f);
    // A sample equal to the hold is not taken as a new peak, so the hold decays once.
    Karsel::FenrowCompProcessor::updatePeak(0.5f, hold);
    EXPECT_EQ(hold.load(), 0.5f * 0.9995f);
    // A NaN sample fails the comparison with the hold, so the hold decays again rather than
    // becoming NaN.
    Karsel::FenrowCompProcessor::updatePeak(kNaN, hold);
    EXPECT_EQ(hold.load(), 0.5f * 0.9995f * 0.9995f);
}

// The sequence fits a meter that decays by 0.82 per call and jumps to the reduction in dB divided
// by 22, capped at 1. So 11 dB gives 0.5, then 0.41 and 0.3362 with no reduction. 22 dB and 30 dB
// both give 1, and a NaN reduction only decays.
TEST(MeterLaw, GainReductionMeterSequence)
{
    float m = Karsel::nextGainReductionMeter(0.0f, 11.0f);
    EXPECT_EQ(m, 0.5f);
    m = Karsel::nextGainReductionMeter(m, 0.0f);
    EXPECT_FLOAT_EQ(m, 0.41f);
    m = Karsel::nextGainReductionMeter(m, 0.0f);
    EXPECT_FLOAT_EQ(m, 0.3362f);
    EXPECT_EQ(Karsel::nextGainReductionMeter(m, 30.0f), 1.0f);
    EXPECT_EQ(Karsel::nextGainReductionMeter(0.0f, 22.0f), 1.0f);
    EXPECT_EQ(Karsel::nextGainReductionMeter(0.5f, kNaN), 0.5f * 0.82f);
}

// Holds a processor set up as a host would, with the output parameter list attached, so the meter
// values it sends can be read back after each block.
struct MeterRun
{
    ProcessorHandle p;
    ParameterChanges out;
    ProcessDataBuilder builder;

    // The builder has one stereo input bus and one output bus of outChannels. A mono output
    // selects the mono arrangement to match.
    explicit MeterRun(int32 block = 256, int32 outChannels = 2) : builder({2}, {outChannels}, block)
    {
        p.initialize();
        p.arrange(SpeakerArr::kStereo, outChannels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo);
        p.setup(44100.0, block);
        p.component->setActive(true);
        // The list is attached once here. Tests that detach it or pass another one do so through
        // the builder.
        builder.setOutputParameterChanges(&out);
    }

    template <typename Fn> void run(Fn signal, int32 n)
    {
        // Cleared first so the count and queues reflect only the block about to run.
        out.clear();
        builder.fillInputs(n, signal);
        p.processor->process(builder.build(n));
    }

    // The single point sent for a meter ID in the last block, or -1.
    double sent(ParamID id)
    {
        FenrowHost::ParamValueQueue* queue = out.findQueue(id);
        // -1 lies outside the 0 to 1 range the meter laws produce, so it marks "not sent". When a
        // queue exists, it must hold exactly one point at offset 0.
        if (queue == nullptr)
            return -1.0;
        EXPECT_EQ(queue->getPointCount(), 1);
        EXPECT_EQ(queue->points()[0].sampleOffset, 0);
        return queue->points()[0].value;
    }
};

// The two channels have different amplitudes, so the left and right meters get different values.
float loud(int32 ch, int32 i)
{
    return (ch == 0 ? 0.9f : 0.4f) * std::sin(0.07f * static_cast<float>(i));
}
float silence(int32, int32)
{
    return 0.0f;
}

// Values are sent only when they change. After activation every meter and every last-sent value is
// 0, and silence keeps them at 0, so four blocks send nothing.
TEST(MeterEmission, SilenceSendsNothing)
{
    MeterRun m;
    for (int block = 0; block < 4; ++block)
    {
        m.run(silence, 256);
        EXPECT_EQ(m.out.getParameterCount(), 0) << block;
        // Silent or not, no output channel is reported silent.
        EXPECT_EQ(m.builder.data().outputs[0].silenceFlags, 0u);
    }
}

TEST(MeterEmission, ChangedValuesAreSentInOrderAtOffsetZero)
{
    MeterRun m;
    // The reference engine gets the same input and the meter laws are replayed on its outputs,
    // which predicts the exact values the processor must send.
    Karsel::CompressorEngine reference;
    reference.prepare(44100.0, 256);
    reference.reset();
    std::vector<float> l(256), r(256);
    float holds[4] = {0, 0, 0, 0};
    float gr = 0.0f;
    for (int block = 0; block < 3; ++block)
    {
        m.run(loud, 256);
        reference.processBlock(m.builder.input(0, 0), m.builder.input(0, 1), l.data(), r.data(),
                               256, nullptr, nullptr);
        // The peak holds are advanced once per sample over the whole block. The gain-reduction
        // meter is advanced once per block from the engine's block reduction.
        for (std::size_t i = 0; i < 256; ++i)
        {
            holds[0] = Karsel::nextPeakHold(holds[0], reference.inputLevel[0][i]);
            holds[1] = Karsel::nextPeakHold(holds[1], reference.inputLevel[1][i]);
            holds[2] = Karsel::nextPeakHold(holds[2], l[i]);
            holds[3] = Karsel::nextPeakHold(holds[3], r[i]);
        }
        gr = Karsel::nextGainReductionMeter(gr, reference.blockGainReductionDb);

        // A loud signal changes all five meters in every block, so all five queues appear. They
        // must come in this fixed ID order.
        ASSERT_EQ(m.out.getParameterCount(), 5) << block;
        const ParamID order[5] = {Karsel::kParamInputMeterL, Karsel::kParamInputMeterR,
                                  Karsel::kParamOutputMeterL, Karsel::kParamOutputMeterR,
                                  Karsel::kParamGainReduction};
        for (int32 q = 0; q < 5; ++q)
            EXPECT_EQ(m.out.getParameterData(q)->getParameterId(), order[q]);
        EXPECT_EQ(m.sent(Karsel::kParamInputMeterL), meterValueFromLevel(holds[0]));
        EXPECT_EQ(m.sent(Karsel::kParamInputMeterR), meterValueFromLevel(holds[1]));
        EXPECT_EQ(m.sent(Karsel::kParamOutputMeterL), meterValueFromLevel(holds[2]));
        EXPECT_EQ(m.sent(Karsel::kParamOutputMeterR), meterValueFromLevel(holds[3]));
        EXPECT_EQ(m.sent(Karsel::kParamGainReduction), gr);
        // A positive meter shows the loud signal actually drove the compressor into reduction.
        EXPECT_GT(gr, 0.0f);
    }
}

// The holds follow the peak law sample by sample also where the audio is not
// finite: a NaN is never held, an infinity is.
TEST(MeterEmission, HoldsFollowThePeakLawOnNonFiniteSamples)
{
    // Inserts NaN, both infinities, 1e30 and -0 at chosen samples. At sample 90 both channels
    // carry -0; every other sample is the loud signal.
    const auto spiky = [](int32 ch, int32 i)
    {
        const float inf = std::numeric_limits<float>::infinity();
        if (ch == 0 && (i == 17 || i == 130))
            return kNaN;
        if (ch == 0 && i == 200)
            return inf;
        if (ch == 1 && i == 25)
            return -inf;
        if (ch == 1 && i == 60)
            return 1e30f;
        if (i == 90)
            return -0.0f;
        return loud(ch, i);
    };
    MeterRun m;
    Karsel::CompressorEngine reference;
    reference.prepare(44100.0, 256);
    reference.reset();
    std::vector<float> inL(256), inR(256), l(256), r(256);
    // The same samples are written into plain arrays so the reference engine sees exactly what the
    // processor's input bus carries.
    for (int32 i = 0; i < 256; ++i)
    {
        inL[i] = spiky(0, i);
        inR[i] = spiky(1, i);
    }
    m.run(spiky, 256);
    reference.processBlock(inL.data(), inR.data(), l.data(), r.data(), 256, nullptr, nullptr);
    float holds[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 256; ++i)
    {
        holds[0] = Karsel::nextPeakHold(holds[0], reference.inputLevel[0][i]);
        holds[1] = Karsel::nextPeakHold(holds[1], reference.inputLevel[1][i]);
        holds[2] = Karsel::nextPeakHold(holds[2], l[i]);
        holds[3] = Karsel::nextPeakHold(holds[3], r[i]);
    }
    EXPECT_EQ(m.sent(Karsel::kParamInputMeterL), meterValueFromLevel(holds[0]));
    EXPECT_EQ(m.sent(Karsel::kParamInputMeterR), meterValueFromLevel(holds[1]));
    EXPECT_EQ(m.sent(Karsel::kParamOutputMeterL), meterValueFromLevel(holds[2]));
    EXPECT_EQ(m.sent(Karsel::kParamOutputMeterR), meterValueFromLevel(holds[3]));
}

TEST(MeterEmission, WithoutOutputChangesNothingIsSentAndTheNextBlockCatchesUp)
{
    MeterRun m;
    // With no output list the first block can send nothing.
    m.builder.setOutputParameterChanges(nullptr);
    m.run(loud, 256);
    m.builder.setOutputParameterChanges(&m.out);
    m.run(loud, 256);
    // Once the list is back, the second block sends all five meters.
    EXPECT_EQ(m.out.getParameterCount(), 5);
}

TEST(MeterEmission, RefusedQueueStillCountsAsSent)
{
    // A signal far over full scale at +30 dB input: the input meters sit at 1.
    const auto over = [](int32, int32 i) { return (i % 2) ? 8.0f : -8.0f; };
    // The false case runs the first block with no output list at all. The true case gives it a
    // list built with a pool of 0, so the processor cannot obtain a queue.
    for (bool refused : {false, true})
    {
        MeterRun m;
        ParameterChanges in;
        in.addChange(Karsel::kParamInput, 0, 1.0);
        m.builder.setInputParameterChanges(&in);
        // First block: a host whose pool has no queue, or no output changes.
        ParameterChanges empty(0);
        m.builder.setOutputParameterChanges(refused ? &empty : nullptr);
        m.run(over, 256);
        // The refused list never gains a queue.
        EXPECT_EQ(empty.getParameterCount(), 0);

        m.builder.setOutputParameterChanges(&m.out);
        m.run(over, 256);
        // When the queue was refused, the value still counts as sent, so the input meters stay at
        // 1 and nothing is sent for them (-1). With no list nothing was counted, so 1 is sent now.
        const double expected = refused ? -1.0 : 1.0;
        EXPECT_EQ(m.sent(Karsel::kParamInputMeterL), expected) << refused;
        EXPECT_EQ(m.sent(Karsel::kParamInputMeterR), expected) << refused;
    }
}

TEST(MeterEmission, MonoOutputMetersShowTheEngineChannels)
{
    MeterRun m(256, 1);
    // The two channels are exact opposites, so their average cancels while each engine channel on
    // its own is loud.
    const auto opposite = [](int32 ch, int32 i)
    {
        const float s = 0.3f * std::sin(0.05f * static_cast<float>(i));
        return ch == 0 ? s : -s;
    };
    m.run(opposite, 256);
    // Peak magnitude of the single output channel, which the processor derives from the engine's
    // two channels.
    float monoPeak = 0.0f;
    for (int i = 0; i < 256; ++i)
        monoPeak = std::max(monoPeak, std::fabs(m.builder.output(0, 0)[i]));
    const double left = m.sent(Karsel::kParamOutputMeterL);
    const double right = m.sent(Karsel::kParamOutputMeterR);
    EXPECT_GT(left, 0.5);
    EXPECT_GT(right, 0.5);
    // The mono bus peaks well below what the output meters report. This shows the meters measure
    // the engine's left and right before they are folded into one channel.
    EXPECT_LT(meterValueFromLevel(monoPeak), left - 0.2);
}

TEST(MeterEmission, ActivationResetsTheMeters)
{
    MeterRun m;
    m.run(loud, 256);
    EXPECT_EQ(m.out.getParameterCount(), 5);
    // A full deactivate and activate cycle.
    m.p.component->setActive(false);
    m.p.component->setActive(true);
    // Peaks, gain reduction and the values last sent are 0 again: silence
    // sends nothing, where decaying holds would have been sent.
    m.run(silence, 256);
    // Had the holds survived, silence would have sent their decayed values. Zero queues shows they
    // were cleared.
    EXPECT_EQ(m.out.getParameterCount(), 0);
}

TEST(MeterEmission, EarlyExitUpdatesNoMeter)
{
    MeterRun m;
    m.run(loud, 256);
    m.out.clear();
    m.builder.fillInputs(256, silence);
    // build(0) yields a zero-sample block, which takes the early exit. Nothing is sent, though a
    // real silent block after loud audio would have sent decayed holds.
    m.p.processor->process(m.builder.build(0));
    EXPECT_EQ(m.out.getParameterCount(), 0);
}

} // namespace
} // namespace FenrowTest
