// The processor's saved state, read by the controller, shows the settings
// the host last sent to the processor.
#include <string>

#include <gtest/gtest.h>

#include "parameterchanges.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "processdatabuilder.h"

#include "compsettings.h"
#include "controllertestsupport.h"
#include "fenrowcompprocessor.h"

namespace ControllerTest
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// A processor started as a host starts it: stereo in and out, set up, active.
struct HostedProcessor
{
    IPtr<FenrowHost::HostApplication> host = owned(FenrowHost::HostApplication::create());
    IPtr<IAudioProcessor> processor;
    IPtr<IComponent> component;

    HostedProcessor()
    {
        // One object serves as both IAudioProcessor and IComponent; the owning pointer made here
        // is dropped at the end of the constructor, and the two interface pointers keep the object
        // alive.
        const auto created = owned(Karsel::FenrowCompProcessor::createInstance(nullptr));
        processor = FUnknownPtr<IAudioProcessor>(created);
        component = FUnknownPtr<IComponent>(created);
    }
    ~HostedProcessor()
    {
        // Deactivation comes before terminate, the reverse of start.
        component->setActive(false);
        component->terminate();
    }
    void start()
    {
        // Initialises, sets one stereo bus each way, sets up and activates, in the order a host
        // uses.
        ASSERT_EQ(component->initialize(host), kResultOk);
        SpeakerArrangement in[] = {SpeakerArr::kStereo};
        SpeakerArrangement out[] = {SpeakerArr::kStereo};
        ASSERT_EQ(processor->setBusArrangements(in, 1, out, 1), kResultOk);
        // Realtime mode, 32-bit samples, at most 64 samples per block, and 48 kHz.
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
    }
    // One block that carries the host's parameter values.
    void processWith(const Karsel::CompSettings& s)
    {
        FenrowHost::ParameterChanges changes;
        // All four changes are at sample offset 0 of the block.
        changes.addChange(Karsel::kParamInput, 0, Karsel::normalizedFromGainStep(s.inputStep));
        changes.addChange(Karsel::kParamOutput, 0, Karsel::normalizedFromGainStep(s.outputStep));
        changes.addChange(Karsel::kParamMode, 0, Karsel::normalizedFromMode(s.mode));
        changes.addChange(Karsel::kParamDetector, 0, Karsel::normalizedFromDetector(s.detector));
        FenrowHost::ProcessDataBuilder builder({2}, {2}, 64);
        // Input samples cycle through eight values from -0.4 to 0.3, depending only on the sample
        // index.
        builder.fillInputs(64, [](int32, int32 i) { return (i % 8) * 0.1f - 0.4f; });
        builder.setInputParameterChanges(&changes);
        ASSERT_EQ(processor->process(builder.build(64)), kResultOk);
    }
};

// The texts are what the controller must show for the state saved after processing; gain step s
// shows as s - 30 dB, so 45 and 12 give "+15 dB" and "-18 dB".
TEST(ControllerRoundTrip, ProcessorStateShowsTheSameSettingsInTheController)
{
    const struct
    {
        Karsel::CompSettings settings;
        const char* texts[4];
    } cases[] = {
        {{45, 12, Karsel::kModeFast, Karsel::kDetectorSidechain},
         {"+15 dB", "-18 dB", "FAST", "Sidechain"}},
        {{0, 60, Karsel::kModeSlow, Karsel::kDetectorMain}, {"-30 dB", "+30 dB", "SLOW", "Main"}},
        {{31, 29, Karsel::kModeNormal, Karsel::kDetectorSidechain},
         {"+1 dB", "-1 dB", "NORMAL", "Sidechain"}},
    };
    // One processor and one controller serve all cases, so each case's state replaces the one
    // before.
    HostedProcessor processor;
    processor.start();
    HostedController controller;
    ASSERT_EQ(controller.initialize(), kResultOk);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.texts[0]);
        processor.processWith(c.settings);
        const auto saved = owned(new MemoryStream);
        ASSERT_EQ(processor.component->getState(saved), kResultOk);
        // 24 bytes is six 32-bit fields, the length of the six-field streams the state tests read.
        ASSERT_EQ(saved->getSize(), 24);
        // Rewound so the controller reads from the first byte rather than from where getState left
        // the position.
        saved->seek(0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(controller.controller->setComponentState(saved), kResultOk);

        const Vst::ParamID ids[] = {Karsel::kParamInput, Karsel::kParamOutput, Karsel::kParamMode,
                                    Karsel::kParamDetector};
        const double expected[] = {Karsel::normalizedFromGainStep(c.settings.inputStep),
                                   Karsel::normalizedFromGainStep(c.settings.outputStep),
                                   Karsel::normalizedFromMode(c.settings.mode),
                                   Karsel::normalizedFromDetector(c.settings.detector)};
        for (int i = 0; i < 4; ++i)
        {
            const double value = controller.controller->getParamNormalized(ids[i]);
            EXPECT_DOUBLE_EQ(value, expected[i]) << "id " << ids[i];
            String128 text{};
            // The display of the value read must match the case's text.
            controller.controller->getParamStringByValue(ids[i], value, text);
            EXPECT_EQ(toAscii(text), c.texts[i]) << "id " << ids[i];
        }
    }
}

} // namespace
} // namespace ControllerTest
