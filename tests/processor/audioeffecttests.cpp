// The AudioEffect base on its own, for what plug-ins rely on beyond the
// processor's overrides.
#include <gtest/gtest.h>

#include "pluginterfaces/base/smartpointer.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Exposes the stored set-up.
class PlainEffect : public AudioEffect
{
public:
    // Read-only access to the base's protected processSetup.
    const ProcessSetup& setup() const { return processSetup; }
};

TEST(AudioEffectBase, SetupIsStoredAndAnUnsupportedSampleSizeRefused)
{
    auto effect = owned(new PlainEffect);
    ProcessSetup good{kOffline, kSample32, 333, 96000.0};
    EXPECT_EQ(effect->setupProcessing(good), kResultOk);
    EXPECT_EQ(effect->setup().maxSamplesPerBlock, 333);
    EXPECT_EQ(effect->setup().sampleRate, 96000.0);
    EXPECT_EQ(effect->setup().processMode, kOffline);

    // The 64-bit request is refused, yet its block size is stored while the sample size stays
    // 32-bit, as the two checks below show.
    ProcessSetup wide{kRealtime, kSample64, 64, 44100.0};
    EXPECT_EQ(effect->setupProcessing(wide), kResultFalse);
    EXPECT_EQ(effect->setup().maxSamplesPerBlock, 64);
    EXPECT_EQ(effect->setup().symbolicSampleSize, kSample32);
    ProcessData data;
    // The base has no processing of its own: process and setProcessing both answer
    // kNotImplemented.
    EXPECT_EQ(effect->process(data), kNotImplemented);
    EXPECT_EQ(effect->setProcessing(true), kNotImplemented);
}

TEST(AudioEffectBase, BusesAndArrangements)
{
    auto effect = owned(new PlainEffect);
    AudioBus* in = effect->addAudioInput(STR16("In"), SpeakerArr::kStereo);
    AudioBus* out = effect->addAudioOutput(STR16("Out"), SpeakerArr::kMono, kMain, 0);
    EventBus* events = effect->addEventInput(STR16("Events"), 4);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(effect->getAudioInput(0), in);
    EXPECT_EQ(effect->getAudioOutput(0), out);
    EXPECT_EQ(effect->getEventInput(0), events);
    // Index 1 is past the single input bus and -1 is negative; both answer null, as does the event
    // output that was never added.
    EXPECT_EQ(effect->getAudioInput(1), nullptr);
    EXPECT_EQ(effect->getAudioInput(-1), nullptr);
    EXPECT_EQ(effect->getEventOutput(0), nullptr);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);

    BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 4);

    SpeakerArrangement ins[2] = {SpeakerArr::kMono, SpeakerArr::kMono};
    SpeakerArrangement outs[1] = {SpeakerArr::kStereo};
    // Two arrangements for one input bus are refused, a negative count is an invalid argument, and
    // matching counts are accepted and stored even though they swap mono and stereo.
    EXPECT_EQ(effect->setBusArrangements(ins, 2, outs, 1), kResultFalse);
    EXPECT_EQ(effect->setBusArrangements(ins, -1, outs, 1), kInvalidArgument);
    EXPECT_EQ(effect->setBusArrangements(ins, 1, outs, 1), kResultTrue);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    EXPECT_EQ(effect->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arr), kInvalidArgument);

    // Defaults of the base: no latency, no tail and no process context requirements.
    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->getTailSamples(), kNoTail);
    EXPECT_EQ(effect->getProcessContextRequirements(), 0u);
}

TEST(AudioEffectBase, AnswersItsInterfaces)
{
    auto effect = owned(new PlainEffect);
    for (const FUID* iid : {&IAudioProcessor::iid, &IProcessContextRequirements::iid,
                            &IComponent::iid, &IPluginBase::iid, &FUnknown::iid})
    {
        void* obj = nullptr;
        ASSERT_EQ(effect->queryInterface(iid->toTUID(), &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        // Each successful query hands out a reference, released here to keep the count balanced.
        static_cast<FUnknown*>(obj)->release();
    }
}

} // namespace
