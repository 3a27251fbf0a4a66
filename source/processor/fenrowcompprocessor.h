// The plug-in's audio processor component: buses, processing set-up, the
// compressor engine driven block by block, meters sent back as output
// parameter changes, and the component state stream.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "compressorengine.h"
#include "compsettings.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

namespace Karsel
{

// Substitute right channels for a mono main input or a mono main output.
// Both arrays always have the same length.
struct ScratchBuffers
{
    std::vector<float> inputRight;
    std::vector<float> outputRight;

    // Both arrays get exactly n zeroed entries (4096 when n is not positive).
    // Returns false, leaving both arrays as they were, when memory runs out.
    bool ensureSize(std::int32_t n) noexcept;
};

class FenrowCompProcessor : public Steinberg::Vst::AudioEffect
{
public:
    FenrowCompProcessor();

    // The factory's create function: a new processor as its IAudioProcessor,
    // carrying the initial reference (null when memory runs out).
    static Steinberg::FUnknown* createInstance(void* context);

    //---from IPluginBase---
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    //---from IComponent---
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;

    //---from IAudioProcessor---
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

    // The intake law of one normalised parameter value; a non-finite value
    // and IDs other than the four settings are ignored.
    void applyParameter(Steinberg::Vst::ParamID id, double value);

    // One sample into one peak hold (load, compare, store).
    static void updatePeak(float sample, std::atomic<float>& hold);

    // Read-only views for checks a host cannot make (tests), on the thread
    // that runs process.
    const CompressorEngine& getEngine() const { return engine; }
    const ScratchBuffers& getScratch() const { return scratch; }

private:
    struct Routing;

    void intakeParameters(Steinberg::Vst::ProcessData& data);
    void processAudio(Steinberg::Vst::ProcessData& data, const Routing& routing);
    void emitMeters(Steinberg::Vst::IParameterChanges* changes);
    void resetMeters();
    void adoptPendingSettings();

    ScratchBuffers scratch;
    CompressorEngine engine;
    CompSettings settings;
    std::array<std::atomic<float>, 2> inputPeak;
    std::array<std::atomic<float>, 2> outputPeak;
    std::array<float, 5> lastSent{};
    float grMeter = 0.0f;

    // Settings hand-over between the main thread (setState, getState) and the
    // audio thread (process). The four settings are always clamped to small
    // ranges, so all of them fit, packed, into one lock-free atomic word: a
    // reader can never see fields of two different generations. The word
    // always holds the newest settings (getState reads it); its pending bit
    // says that setState stored them while active and the audio thread has
    // not yet taken them into `settings` and the engine. While active only
    // process touches `settings` and the engine; it takes a pending word at
    // the start of each call and publishes its intake with a compare-exchange
    // that fails, leaving the newer pending state in place, when setState
    // stored one meanwhile. While inactive setState applies the settings at
    // once. No lock, no allocation.
    std::atomic<std::uint64_t> sharedSettings;
    bool active = false; // main thread only
};

} // namespace Karsel
