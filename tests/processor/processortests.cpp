// The processor component through its VST3 interfaces: buses, arrangements,
// sample sizes, set-up, parameter intake, routing and the early exits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "compressorengine.h"
#include "parameterchanges.h"
#include "processdatabuilder.h"
#include "processorfixture.h"

namespace FenrowTest
{
namespace
{

using FenrowHost::ParameterChanges;
using FenrowHost::ProcessDataBuilder;
using Karsel::CompressorEngine;
using Karsel::CompSettings;

// Short names for the two layouts the processor accepts.
constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;

float testSignal(int32 channel, int32 i)
{
    // The frequency scales with the channel and each channel gets an offset of 0.05 per index, so
    // the channels differ and a swapped or duplicated channel would show.
    return 0.6f * std::sin(0.031f * static_cast<float>(i) * static_cast<float>(channel + 1)) +
           0.05f * static_cast<float>(channel);
}

// An engine prepared and set like the processor's, to compare against.
CompressorEngine referenceEngine(double sampleRate, int32 maxBlock, const CompSettings& s = {})
{
    // Settings are applied, then prepare and reset run, so the engine starts from a cleared state
    // before it sees the same blocks as the processor.
    CompressorEngine engine;
    engine.setSettings(s);
    engine.prepare(sampleRate, maxBlock);
    engine.reset();
    return engine;
}

// Two audio input buses, the main stereo input and a sidechain, and one output. The sidechain is
// an aux bus that is not active by default.
TEST(ProcessorComponent, DeclaresThreeBusesAndNamesTheController)
{
    ProcessorHandle p;
    ASSERT_EQ(p.initialize(), kResultOk);

    ASSERT_EQ(p.component->getBusCount(kAudio, kInput), 2);
    ASSERT_EQ(p.component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(p.component->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(p.component->getBusCount(kEvent, kOutput), 0);

    struct Expected
    {
        BusDirection dir;
        int32 index;
        const char16_t* name;
        BusType type;
        uint32 flags;
    };
    const Expected buses[] = {{kInput, 0, u"Stereo In", kMain, BusInfo::kDefaultActive},
                              {kOutput, 0, u"Stereo Out", kMain, BusInfo::kDefaultActive},
                              {kInput, 1, u"Sidechain", kAux, 0}};
    for (const Expected& e : buses)
    {
        BusInfo info{};
        ASSERT_EQ(p.component->getBusInfo(kAudio, e.dir, e.index, info), kResultTrue);
        // The bus name is a UTF-16 array, compared as a string.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.name)), e.name);
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(info.busType, e.type);
        EXPECT_EQ(info.flags, e.flags);
        SpeakerArrangement arr = 0;
        EXPECT_EQ(p.processor->getBusArrangement(e.dir, e.index, arr), kResultTrue);
        EXPECT_EQ(arr, kStereo);
    }

    TUID controller;
    // The component names its controller class, which must equal the controller UID.
    ASSERT_EQ(p.component->getControllerClassId(controller), kResultTrue);
    EXPECT_EQ(FUID::fromTUID(controller), Karsel::kControllerUID);
}

TEST(ProcessorComponent, AnswersItsInterfacesAndBaseDefaults)
{
    ProcessorHandle p;
    p.initialize();
    EXPECT_TRUE(queryAs<IProcessContextRequirements>(p.processor));
    EXPECT_TRUE(queryAs<IPluginBase>(p.processor));
    EXPECT_TRUE(queryAs<IConnectionPoint>(p.processor));
    // isA with a class name and without one both report the base effect class.
    EXPECT_EQ(p.object().isA("AudioEffect"), true);
    EXPECT_STREQ(p.object().isA(), "AudioEffect");

    EXPECT_EQ(p.processor->getLatencySamples(), 0u);
    EXPECT_EQ(p.processor->getTailSamples(), 0u);
    // These base-class defaults report not implemented rather than failing.
    EXPECT_EQ(p.processor->setProcessing(true), kNotImplemented);
    EXPECT_EQ(p.component->setIoMode(kAdvanced), kNotImplemented);
    RoutingInfo in{}, out{};
    EXPECT_EQ(p.component->getRoutingInfo(in, out), kNotImplemented);
    EXPECT_EQ(queryAs<IProcessContextRequirements>(p.processor)->getProcessContextRequirements(),
              0u);
    // Activating the sidechain bus is accepted.
    EXPECT_EQ(p.component->activateBus(kAudio, kInput, 1, true), kResultTrue);
}

TEST(ProcessorComponent, SecondInitializeIsRefusedAndTerminateAllowsANewOne)
{
    ProcessorHandle p;
    ASSERT_EQ(p.initialize(), kResultOk);
    // A second initialize with a context is refused, and it leaves the three buses as they were.
    EXPECT_EQ(p.initialize(), kResultFalse);
    EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(p.component->getBusCount(kAudio, kOutput), 1);

    // terminate removes the buses; a fresh initialize then declares them again.
    EXPECT_EQ(p.component->terminate(), kResultOk);
    EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(p.initialize(), kResultOk);
    EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(p.component->getBusCount(kAudio, kOutput), 1);
}

TEST(ProcessorComponent, RepeatedInitializeWithoutContextKeepsThreeBuses)
{
    ProcessorHandle p;
    // With a null context both calls succeed, yet the buses are not declared twice.
    ASSERT_EQ(p.component->initialize(nullptr), kResultOk);
    ASSERT_EQ(p.component->initialize(nullptr), kResultOk);
    EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(p.component->getBusCount(kAudio, kOutput), 1);
}

TEST(ProcessorComponent, BusArrangementRules)
{
    constexpr SpeakerArrangement k51 = SpeakerArr::k51;
    constexpr SpeakerArrangement kLeftOnly = kSpeakerL;
    struct Case
    {
        std::vector<SpeakerArrangement> ins;
        std::vector<SpeakerArrangement> outs;
        tresult result;
    };
    // Per the table: one or two inputs, exactly one output, each mono or stereo. 5.1, a left-only
    // layout and stereo plus centre are refused anywhere.
    const Case cases[] = {
        {{kMono}, {kStereo}, kResultOk},
        {{kStereo}, {kMono}, kResultOk},
        {{kMono}, {kMono}, kResultOk},
        {{kStereo}, {kStereo}, kResultOk},
        {{kStereo, kMono}, {kMono}, kResultOk},
        {{kMono, kStereo}, {kStereo}, kResultOk},
        {{}, {kStereo}, kResultFalse},
        {{kStereo, kStereo, kStereo}, {kStereo}, kResultFalse},
        {{kStereo}, {kStereo, kStereo}, kResultFalse},
        {{kStereo}, {}, kResultFalse},
        {{k51}, {kStereo}, kResultFalse},
        {{kStereo}, {k51}, kResultFalse},
        {{kStereo, k51}, {kStereo}, kResultFalse},
        {{kLeftOnly}, {kStereo}, kResultFalse},
        {{kStereo}, {kLeftOnly}, kResultFalse},
        {{kStereo, kLeftOnly}, {kStereo}, kResultFalse},
        {{kStereo | kSpeakerC}, {kStereo}, kResultFalse},
    };
    for (const Case& c : cases)
    {
        ProcessorHandle p;
        p.initialize();
        // Start from a known layout so a refusal can be seen to change nothing.
        ASSERT_EQ(p.arrange(kMono, kMono, kMono), kResultOk);
        std::vector<SpeakerArrangement> ins = c.ins;
        std::vector<SpeakerArrangement> outs = c.outs;
        const tresult result =
            p.processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                            static_cast<int32>(outs.size()));
        EXPECT_EQ(result, c.result) << "ins " << ins.size() << " outs " << outs.size();

        SpeakerArrangement arr = 0;
        p.processor->getBusArrangement(kInput, 0, arr);
        // On success each bus takes its requested layout. On refusal every bus keeps the mono
        // layout set above.
        EXPECT_EQ(arr, c.result == kResultOk ? ins[0] : kMono);
        p.processor->getBusArrangement(kInput, 1, arr);
        // A successful single-input request does not touch the sidechain, so it stays mono.
        EXPECT_EQ(arr, c.result == kResultOk && ins.size() == 2 ? ins[1] : kMono);
        p.processor->getBusArrangement(kOutput, 0, arr);
        EXPECT_EQ(arr, c.result == kResultOk ? outs[0] : kMono);
    }
}

TEST(ProcessorComponent, BusInfoFollowsTheArrangement)
{
    ProcessorHandle p;
    p.initialize();
    // The two-argument arrange changes only the main input. The sidechain keeps its declared two
    // channels.
    ASSERT_EQ(p.arrange(kMono, kMono), kResultOk);
    BusInfo info{};
    p.component->getBusInfo(kAudio, kInput, 0, info);
    EXPECT_EQ(info.channelCount, 1);
    p.component->getBusInfo(kAudio, kInput, 1, info);
    EXPECT_EQ(info.channelCount, 2);
}

TEST(ProcessorComponent, OnlyThirtyTwoBitSamples)
{
    ProcessorHandle p;
    p.initialize();
    EXPECT_EQ(p.processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(p.processor->canProcessSampleSize(kSample64), kResultFalse);
    // Any size other than the two symbolic values is refused.
    EXPECT_EQ(p.processor->canProcessSampleSize(7), kResultFalse);

    // A 64-bit set-up is refused.
    EXPECT_EQ(p.setup(48000.0, 256, kSample64), kResultFalse);
    // The engine and the scratch arrays are prepared anyway.
    EXPECT_EQ(p.object().getEngine().sampleRate, 48000.0);
    EXPECT_EQ(p.object().getEngine().inputLevel[0].size(), 256u);
    EXPECT_EQ(p.object().getScratch().inputRight.size(), 256u);
    EXPECT_EQ(p.setup(48000.0, 256, kSample32), kResultOk);
}

TEST(ProcessorComponent, ScratchSizing)
{
    struct Case
    {
        int32 maxBlock;
        std::size_t scratch;
        std::size_t levels;
    };
    // A positive maximum sizes the scratch and level arrays alike. Zero or a negative maximum
    // gives 4096 scratch samples and level arrays of 1.
    const Case cases[] = {
        {512, 512, 512}, {1, 1, 1}, {0, 4096, 1}, {-8, 4096, 1}, {8192, 8192, 8192}};
    for (const Case& c : cases)
    {
        ProcessorHandle p;
        p.initialize();
        ASSERT_EQ(p.setup(44100.0, c.maxBlock), kResultOk);
        const auto& scratch = p.object().getScratch();
        EXPECT_EQ(scratch.inputRight.size(), c.scratch) << c.maxBlock;
        EXPECT_EQ(scratch.outputRight.size(), c.scratch) << c.maxBlock;
        EXPECT_EQ(p.object().getEngine().inputLevel[0].size(), c.levels) << c.maxBlock;
        // Re-sizing goes down as well as up.
        ASSERT_EQ(p.setup(44100.0, 64), kResultOk);
        EXPECT_EQ(scratch.inputRight.size(), 64u);
    }
}

// Runs one zero-length block carrying the given queues and returns the
// settings the engine then holds.
CompSettings settingsAfter(const std::function<void(ParameterChanges&)>& fill)
{
    // A zero-length block takes the early exit, which still applies the parameter queues, so only
    // the settings change.
    ProcessorHandle p;
    p.start();
    ParameterChanges changes;
    fill(changes);
    ProcessDataBuilder builder({2}, {2}, 16);
    builder.setInputParameterChanges(&changes);
    p.processor->process(builder.build(0));
    return p.object().getEngine().settings;
}

TEST(ProcessorIntake, LawsOfTheFourSettings)
{
    struct Case
    {
        ParamID id;
        double value;
        CompSettings expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Settings read {input step, output step, mode, detector}, with defaults 30, 30, 1, 0. Input
    // and output follow value × 60 clamped to 0..60: 0.5 → 30, 41/60 → 41, 1.5 → 60. Mode steps at
    // 0.25 and 0.75, and detector at 0.5; values out of range clamp.
    const Case cases[] = {
        {Karsel::kParamInput, 0.5, {30, 30, 1, 0}},
        {Karsel::kParamInput, 1.0, {60, 30, 1, 0}},
        {Karsel::kParamInput, -0.2, {0, 30, 1, 0}},
        {Karsel::kParamInput, 1.5, {60, 30, 1, 0}},
        {Karsel::kParamInput, 0.0, {0, 30, 1, 0}},
        {Karsel::kParamInput, 41.0 / 60.0, {41, 30, 1, 0}},
        {Karsel::kParamInput, 1e300, {60, 30, 1, 0}},
        {Karsel::kParamOutput, 0.25, {30, 15, 1, 0}},
        {Karsel::kParamOutput, -1e300, {30, 0, 1, 0}},
        {Karsel::kParamMode, 0.2499, {30, 30, 0, 0}},
        {Karsel::kParamMode, 0.25, {30, 30, 1, 0}},
        {Karsel::kParamMode, 0.5, {30, 30, 1, 0}},
        {Karsel::kParamMode, 0.75, {30, 30, 2, 0}},
        {Karsel::kParamMode, 1.0, {30, 30, 2, 0}},
        {Karsel::kParamDetector, 0.4999, {30, 30, 1, 0}},
        {Karsel::kParamDetector, 0.5, {30, 30, 1, 1}},
        {Karsel::kParamDetector, 7.0, {30, 30, 1, 1}},
        // Meter IDs and unknown IDs have no effect.
        {Karsel::kParamInputMeterL, 1.0, {30, 30, 1, 0}},
        {Karsel::kParamGainReduction, 0.0, {30, 30, 1, 0}},
        {Karsel::kParamOutputMeterR, 1.0, {30, 30, 1, 0}},
        {9, 1.0, {30, 30, 1, 0}},
        {0xFFFFFFFF, 0.0, {30, 30, 1, 0}},
        // Non-finite values are skipped.
        {Karsel::kParamInput, nan, {30, 30, 1, 0}},
        {Karsel::kParamOutput, inf, {30, 30, 1, 0}},
        {Karsel::kParamMode, -inf, {30, 30, 1, 0}},
    };
    for (const Case& c : cases)
    {
        const CompSettings s =
            settingsAfter([&](ParameterChanges& changes) { changes.addChange(c.id, 0, c.value); });
        // CompSettings is compared whole, so any field that changes unexpectedly fails the case.
        EXPECT_EQ(s, c.expected) << "id " << c.id << " value " << c.value;
    }
}

TEST(ProcessorIntake, LastPointWinsForTheWholeBlock)
{
    // Points 0.0 at offset 0 and 1.0 at offset 100: step 60 from the start.
    ProcessorHandle p;
    p.start();
    ParameterChanges changes;
    changes.addChange(Karsel::kParamInput, 0, 0.0);
    changes.addChange(Karsel::kParamInput, 100, 1.0);
    ProcessDataBuilder builder({2}, {2}, 512);
    builder.setInputParameterChanges(&changes);
    builder.fillInputs(512, testSignal);
    p.processor->process(builder.build(512));
    // Only the last point's value, 1.0 → 60, is used.
    EXPECT_EQ(p.object().getEngine().settings.inputStep, 60);

    // The gain glides from sample 0 exactly as after setSettings before the block.
    CompressorEngine reference = referenceEngine(44100.0, 512);
    reference.setSettings({60, 30, 1, 0});
    std::vector<float> l(512), r(512);
    reference.processBlock(builder.input(0, 0), builder.input(0, 1), l.data(), r.data(), 512,
                           nullptr, nullptr);
    for (int i = 0; i < 512; ++i)
    {
        // Exact equality on every sample means the new setting takes effect from sample 0, not
        // from the point's offset of 100.
        ASSERT_EQ(builder.output(0, 0)[i], l[static_cast<std::size_t>(i)]) << i;
        ASSERT_EQ(builder.output(0, 1)[i], r[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(ProcessorIntake, QueueOddities)
{
    // Two queues for one ID: the later one wins.
    CompSettings s = settingsAfter(
        [](ParameterChanges& changes)
        {
            int32 index = 0;
            // Two separate queues for the same ID; the point index written back is not used.
            changes.addQueue(Karsel::kParamOutput)->addPoint(0, 0.0, index);
            changes.addQueue(Karsel::kParamOutput)->addPoint(0, 1.0, index);
        });
    EXPECT_EQ(s.outputStep, 60);

    // An empty queue is passed over; the others still apply.
    s = settingsAfter(
        [](ParameterChanges& changes)
        {
            // A queue with no points.
            changes.addQueue(Karsel::kParamInput);
            changes.addChange(Karsel::kParamMode, 0, 0.0);
        });
    EXPECT_EQ(s, (CompSettings{30, 30, 0, 0}));

    // A NaN last point leaves the setting as it was, even after a valid point.
    s = settingsAfter(
        [](ParameterChanges& changes)
        {
            changes.addChange(Karsel::kParamInput, 0, 1.0);
            // The last point is NaN and is skipped as a whole, so the earlier 1.0 is not used
            // either.
            changes.addChange(Karsel::kParamInput, 5, std::numeric_limits<double>::quiet_NaN());
        });
    EXPECT_EQ(s.inputStep, 30);
}

// Parameter changes whose queues misbehave as a faulty host's might.
class BrokenChanges : public ParameterChanges
{
public:
    // The three ways the first queue misbehaves.
    enum Fault
    {
        kNullQueue,
        kPointFails,
        kNegativeCount
    };

    class BadQueue : public FenrowHost::ParamValueQueue
    {
    public:
        explicit BadQueue(Fault f) : ParamValueQueue(Karsel::kParamInput), fault(f) {}
        // A negative count, or one point that cannot be read.
        int32 PLUGIN_API getPointCount() override { return fault == kNegativeCount ? -3 : 1; }
        tresult PLUGIN_API getPoint(int32, int32&, ParamValue& value) override
        {
            // Writes 1.0 yet reports failure. A reader that ignored the result would set the input
            // step to 60 instead of leaving 30.
            value = 1.0;
            return kResultFalse;
        }
        Fault fault;
    };

    explicit BrokenChanges(Fault f) : queue(f) {}
    // Two queues: index 0 is the faulty one or null, and index 1 is the real mode queue added
    // through the base class.
    int32 PLUGIN_API getParameterCount() override { return 2; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        if (index == 1)
            return ParameterChanges::getParameterData(0);
        return queue.fault == kNullQueue ? nullptr : &queue;
    }
    BadQueue queue;
};

TEST(ProcessorIntake, NullQueuesAndUnreadablePointsArePassedOver)
{
    for (auto fault :
         {BrokenChanges::kNullQueue, BrokenChanges::kPointFails, BrokenChanges::kNegativeCount})
    {
        ProcessorHandle p;
        p.start();
        BrokenChanges changes(fault);
        changes.addChange(Karsel::kParamMode, 0, 1.0);
        ProcessDataBuilder builder({2}, {2}, 16);
        builder.setInputParameterChanges(&changes);
        EXPECT_EQ(p.processor->process(builder.build(16)), kResultOk);
        // The faulty queue changes nothing, and the mode change behind it still gives mode 2.
        EXPECT_EQ(p.object().getEngine().settings, (CompSettings{30, 30, 2, 0})) << fault;
    }
}

TEST(ProcessorIntake, WithoutChangeListNothingIsTouched)
{
    ProcessorHandle p;
    p.start();
    ParameterChanges changes;
    changes.addChange(Karsel::kParamInput, 0, 1.0);
    ProcessDataBuilder builder({2}, {2}, 16);
    builder.setInputParameterChanges(&changes);
    p.processor->process(builder.build(16));
    // A block with no change list leaves the earlier setting in place.
    builder.setInputParameterChanges(nullptr);
    p.processor->process(builder.build(16));
    EXPECT_EQ(p.object().getEngine().settings.inputStep, 60);
    // The stored state's third integer reflects the input step 60.
    EXPECT_EQ(stateOf(*p.component)[2], 60);
}

// Each early exit of process: the change is applied, nothing else happens.
TEST(ProcessorEarlyExit, AppliesChangesButWritesNothing)
{
    enum Variant
    {
        kZeroSamples,
        kNegativeSamples,
        kNoInputs,
        kNoOutputs,
        kInputNoChannels,
        kOutputNoChannels,
        kInputNullArray,
        kOutputNullArray,
        kInputNullFirstChannel,
        kOutputNullFirstChannel,
        kNullInputList,
        kNullOutputList,
    };
    // One fresh processor per variant. Each variant breaks one part of the otherwise valid block
    // below.
    for (int v = kZeroSamples; v <= kNullOutputList; ++v)
    {
        ProcessorHandle p;
        p.start();
        ParameterChanges in;
        in.addChange(Karsel::kParamOutput, 0, 1.0);
        ParameterChanges out;
        ProcessDataBuilder builder({2}, {2}, 64);
        builder.setInputParameterChanges(&in);
        builder.setOutputParameterChanges(&out);
        // The inputs are loud and the outputs prefilled with 7, so any write by the processor
        // would show.
        builder.fillInputs(64, [](int32, int32) { return 0.9f; });
        for (int ch = 0; ch < 2; ++ch)
            std::fill(builder.output(0, ch), builder.output(0, ch) + 64, 7.0f);
        ProcessData& data = builder.build(64);
        // The first channel is null and the second a valid buffer, so only the first-channel check
        // can trigger the exit.
        float* nullChannels[2] = {nullptr, builder.output(0, 1)};
        switch (v)
        {
        case kZeroSamples:
            data.numSamples = 0;
            break;
        case kNegativeSamples:
            data.numSamples = -5;
            break;
        case kNoInputs:
            data.numInputs = 0;
            break;
        case kNoOutputs:
            data.numOutputs = 0;
            break;
        case kInputNoChannels:
            data.inputs[0].numChannels = 0;
            break;
        case kOutputNoChannels:
            data.outputs[0].numChannels = 0;
            break;
        case kInputNullArray:
            data.inputs[0].channelBuffers32 = nullptr;
            break;
        case kOutputNullArray:
            data.outputs[0].channelBuffers32 = nullptr;
            break;
        case kInputNullFirstChannel:
            data.inputs[0].channelBuffers32 = nullChannels;
            break;
        case kOutputNullFirstChannel:
            data.outputs[0].channelBuffers32 = nullChannels;
            break;
        case kNullInputList:
            data.inputs = nullptr;
            break;
        case kNullOutputList:
            data.outputs = nullptr;
            break;
        }
        // Flags are read before process, and only when the builder's output list still exists.
        const uint64 flags = builder.data().outputs ? builder.data().outputs[0].silenceFlags : 0;
        EXPECT_EQ(p.processor->process(data), kResultOk) << v;
        // The change to output step 60 applies despite the exit, and no meter is sent.
        EXPECT_EQ(p.object().getEngine().settings.outputStep, 60) << v;
        EXPECT_EQ(out.getParameterCount(), 0) << v;
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(builder.output(0, ch)[0], 7.0f) << v;
        if (builder.data().outputs)
        {
            EXPECT_EQ(builder.data().outputs[0].silenceFlags, flags) << v;
        }
        // The engine did not run.
        EXPECT_EQ(p.object().getEngine().inputLevel[0][0], 0.0f) << v;
    }
}

struct RoutingCase
{
    int32 inChannels;
    int32 outChannels;
};

TEST(ProcessorRouting, MonoAndStereoBusesAgainstTheEngine)
{
    // Every mono/stereo combination of the main input and the output.
    const RoutingCase cases[] = {{2, 2}, {1, 2}, {2, 1}, {1, 1}};
    constexpr int32 kBlock = 256;
    for (const RoutingCase& c : cases)
    {
        ProcessorHandle p;
        p.initialize();
        ASSERT_EQ(
            p.arrange(c.inChannels == 1 ? kMono : kStereo, c.outChannels == 1 ? kMono : kStereo),
            kResultOk);
        p.setup(44100.0, kBlock);
        p.component->setActive(true);
        CompressorEngine reference = referenceEngine(44100.0, kBlock);

        ProcessDataBuilder builder({c.inChannels}, {c.outChannels}, kBlock);
        std::vector<float> l(kBlock), r(kBlock);
        for (int block = 0; block < 3; ++block)
        {
            builder.fillInputs(kBlock, [block](int32 ch, int32 i)
                               { return testSignal(ch, i + block * kBlock); });
            const float* inL = builder.input(0, 0);
            // A mono input feeds the same channel to both engine inputs.
            const float* inR = c.inChannels == 2 ? builder.input(0, 1) : inL;
            reference.processBlock(inL, inR, l.data(), r.data(), kBlock, nullptr, nullptr);
            ProcessData& data = builder.build(kBlock);
            ASSERT_EQ(p.processor->process(data), kResultOk);
            // The processor reports no output channel as silent.
            EXPECT_EQ(data.outputs[0].silenceFlags, 0u);
            for (int i = 0; i < kBlock; ++i)
            {
                const auto k = static_cast<std::size_t>(i);
                if (c.outChannels == 2)
                {
                    ASSERT_EQ(builder.output(0, 0)[i], l[k]);
                    ASSERT_EQ(builder.output(0, 1)[i], r[k]);
                }
                else
                {
                    // A mono output is the average of the engine's left and right outputs.
                    ASSERT_EQ(builder.output(0, 0)[i], (l[k] + r[k]) * 0.5f);
                }
            }
        }
    }
}

TEST(ProcessorRouting, ProcessesInPlace)
{
    ProcessorHandle p;
    p.start(44100.0, 128);
    CompressorEngine reference = referenceEngine(44100.0, 128);
    ProcessDataBuilder builder({2}, {2}, 128);
    builder.fillInputs(128, testSignal);
    std::vector<float> l(128), r(128);
    reference.processBlock(builder.input(0, 0), builder.input(0, 1), l.data(), r.data(), 128,
                           nullptr, nullptr);
    ProcessData& data = builder.build(128);
    // The output buses point at the input buffers, so the processor must read each sample before
    // overwriting it.
    data.outputs = data.inputs;
    p.processor->process(data);
    for (int i = 0; i < 128; ++i)
    {
        ASSERT_EQ(builder.input(0, 0)[i], l[static_cast<std::size_t>(i)]);
        ASSERT_EQ(builder.input(0, 1)[i], r[static_cast<std::size_t>(i)]);
    }
}

// Sidechain presence: what the engine receives for each bus buffer shape.
TEST(ProcessorRouting, SidechainPresenceRules)
{
    enum Shape
    {
        kStereoSidechain,
        kMonoSidechain,
        kNoChannels,
        kNullArray,
        kNullFirstChannel,
        kNoSidechainBus,
    };
    constexpr int32 kBlock = 512;
    for (int shape = kStereoSidechain; shape <= kNoSidechainBus; ++shape)
    {
        ProcessorHandle p;
        p.start(44100.0, kBlock);
        ParameterChanges in;
        // Detector set to 1 for every shape, so the sidechain, when present, drives detection.
        in.addChange(Karsel::kParamDetector, 0, 1.0);
        const int32 sideChannels = shape == kMonoSidechain ? 1 : 2;
        // Without a sidechain bus only the main input is built.
        ProcessDataBuilder builder(shape == kNoSidechainBus ? std::vector<int32>{2}
                                                            : std::vector<int32>{2, sideChannels},
                                   {2}, kBlock);
        builder.setInputParameterChanges(&in);
        // Quiet main signal, loud sidechain: only a sidechain brings reduction.
        builder.fillInputs(kBlock,
                           [](int32 ch, int32 i)
                           {
                               // Channel indices run across buses: 0 and 1 are the main input, 2
                               // and 3 the sidechain.
                               return ch < 2 ? 0.01f * std::sin(0.05f * static_cast<float>(i))
                                             : (ch == 2 ? 0.9f : -0.5f) *
                                                   std::sin(0.02f * static_cast<float>(i));
                           });
        ProcessData& data = builder.build(kBlock);
        // Both channel pointers null.
        float* nullChannels[2] = {nullptr, nullptr};
        if (shape == kNoChannels)
            data.inputs[1].numChannels = 0;
        if (shape == kNullArray)
            data.inputs[1].channelBuffers32 = nullptr;
        if (shape == kNullFirstChannel)
            data.inputs[1].channelBuffers32 = nullChannels;

        CompressorEngine reference = referenceEngine(44100.0, kBlock, {30, 30, 1, 1});
        std::vector<float> l(kBlock), r(kBlock);
        const float* scL = nullptr;
        const float* scR = nullptr;
        // Only a bus with channels and a non-null first buffer counts as a sidechain. A mono
        // sidechain feeds its one channel to both detector inputs.
        if (shape == kStereoSidechain || shape == kMonoSidechain)
        {
            scL = builder.input(1, 0);
            scR = shape == kStereoSidechain ? builder.input(1, 1) : scL;
        }
        reference.processBlock(builder.input(0, 0), builder.input(0, 1), l.data(), r.data(), kBlock,
                               scL, scR);
        ASSERT_EQ(p.processor->process(data), kResultOk);
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ(builder.output(0, 0)[i], l[static_cast<std::size_t>(i)]) << shape << " " << i;
        const bool present = scL != nullptr;
        // The quiet main signal alone stays under 1 dB of reduction, while the loud sidechain
        // brings more, so the flag must match presence.
        EXPECT_EQ(p.object().getEngine().blockGainReductionDb > 1.0f, present) << shape;
    }
}

TEST(ProcessorRouting, BlockLongerThanPreparedGrowsScratchAndProcessesEverySample)
{
    ProcessorHandle p;
    p.initialize();
    p.arrange(kMono, kMono);
    p.setup(44100.0, 64);
    p.component->setActive(true);
    CompressorEngine reference = referenceEngine(44100.0, 64);

    constexpr int32 kLong = 300;
    ProcessDataBuilder builder({1}, {1}, kLong);
    builder.fillInputs(kLong, testSignal);
    std::vector<float> l(kLong), r(kLong);
    // The mono input is fed to both engine channels, as the processor does.
    reference.processBlock(builder.input(0, 0), builder.input(0, 0), l.data(), r.data(), kLong,
                           nullptr, nullptr);
    p.processor->process(builder.build(kLong));
    // Scratch grows to the longer block. The engine's level arrays stay at the prepared 64
    // samples.
    EXPECT_EQ(p.object().getScratch().inputRight.size(), static_cast<std::size_t>(kLong));
    EXPECT_EQ(p.object().getScratch().outputRight.size(), static_cast<std::size_t>(kLong));
    EXPECT_EQ(p.object().getEngine().inputLevel[0].size(), 64u);
    // All 300 samples must match the reference, so the longer block is processed whole.
    for (int i = 0; i < kLong; ++i)
        ASSERT_EQ(builder.output(0, 0)[i],
                  (l[static_cast<std::size_t>(i)] + r[static_cast<std::size_t>(i)]) * 0.5f)
            << i;
}

TEST(ProcessorRouting, ChannelsBeyondTheSecondAreUntouched)
{
    ProcessorHandle p;
    p.start(44100.0, 32);
    ProcessDataBuilder builder({3}, {3}, 32);
    builder.fillInputs(32, testSignal);
    // The third output channel is prefilled.
    std::fill(builder.output(0, 2), builder.output(0, 2) + 32, 5.0f);
    ProcessData& data = builder.build(32);
    p.processor->process(data);
    // Only the first two channels are written; the third keeps 5.0.
    EXPECT_EQ(builder.output(0, 2)[31], 5.0f);
    EXPECT_EQ(data.outputs[0].silenceFlags, 0u);
}

TEST(ProcessorLifecycle, ActivationResetsTheEngineButKeepsSettings)
{
    ProcessorHandle p;
    p.start(44100.0, 128);
    ParameterChanges in;
    in.addChange(Karsel::kParamMode, 0, 0.0);
    ProcessDataBuilder builder({2}, {2}, 128);
    builder.setInputParameterChanges(&in);
    // A constant full-scale input in mode 0 raises the fast envelope.
    builder.fillInputs(128, [](int32, int32) { return 1.0f; });
    p.processor->process(builder.build(128));
    EXPECT_GT(p.object().getEngine().envFast, 0.0f);

    p.component->setActive(false);
    // Deactivation alone leaves the engine state as it was.
    EXPECT_GT(p.object().getEngine().envFast, 0.0f);
    p.component->setActive(true);
    // Activation clears the envelope and resets the gain to 1, while the mode set earlier is kept.
    EXPECT_EQ(p.object().getEngine().envFast, 0.0f);
    EXPECT_EQ(p.object().getEngine().gain, 1.0f);
    EXPECT_EQ(p.object().getEngine().settings.mode, 0);
}

} // namespace
} // namespace FenrowTest
