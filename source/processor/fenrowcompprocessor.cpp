#include "fenrowcompprocessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "base/source/fstreamer.h"
#include "compstate.h"
#include "fenrowcompids.h"
#include "meterlaw.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace Karsel
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr int32 kDefaultScratchSize = 4096;
// Chunk length when no scratch array could be had at all: kept on the stack.
constexpr int32 kStackChunk = 64;

// Packing of the hand-over word: one byte per setting (all are clamped to
// 0..60 before they get here), and a flag above them.
constexpr std::uint64_t kPendingFlag = std::uint64_t{1} << 32;
static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "the settings hand-over must not take a lock on the audio thread");

std::uint64_t packSettings(const CompSettings& s)
{
    const auto byte = [](std::int32_t v) { return static_cast<std::uint64_t>(v) & 0xFFu; };
    return byte(s.inputStep) | (byte(s.outputStep) << 8) | (byte(s.mode) << 16) |
           (byte(s.detector) << 24);
}

CompSettings unpackSettings(std::uint64_t word)
{
    const auto field = [word](int shift)
    { return static_cast<std::int32_t>((word >> shift) & 0xFFu); };
    return CompSettings{field(0), field(8), field(16), field(24)};
}

// A channel pointer of a bus buffer, or null when the bus does not have it.
float* channelOf(const AudioBusBuffers& bus, int32 index)
{
    if (bus.numChannels <= index || bus.channelBuffers32 == nullptr)
        return nullptr;
    return bus.channelBuffers32[index];
}

bool isMonoOrStereo(SpeakerArrangement arr)
{
    return arr == SpeakerArr::kMono || arr == SpeakerArr::kStereo;
}

// Output bus with exactly one channel: it receives the mean of both engine
// channels.
void downmixToMono(const AudioBusBuffers& bus, int32 numSamples, float* outL, const float* outR)
{
    if (bus.numChannels != 1)
        return;
    for (int32 i = 0; i < numSamples; ++i)
        outL[i] = (outL[i] + outR[i]) * 0.5f;
}

// The four meters' peak holds side by side (input left and right, output
// left and right), each stepping as nextPeakHold does: one short chain of
// dependent operations per sample instead of one per meter. The holds are
// never negative or NaN, and the bits of such floats order as the floats; a
// NaN sample, which nextPeakHold never takes, counts as 0, which no hold is
// below.
typedef float PeakHolds __attribute__((vector_size(16)));
typedef std::int32_t PeakHoldBits __attribute__((vector_size(16)));

PeakHolds nextPeakHolds(PeakHolds hold, PeakHolds samples)
{
    const PeakHoldBits magnitude = reinterpret_cast<PeakHoldBits>(samples) & 0x7FFFFFFF;
    const PeakHoldBits sample = magnitude & (magnitude <= 0x7F800000);
    const PeakHoldBits louder = sample > reinterpret_cast<PeakHoldBits>(hold);
    const PeakHoldBits decayed = reinterpret_cast<PeakHoldBits>(hold * kPeakDecay);
    return reinterpret_cast<PeakHolds>((sample & louder) | (decayed & ~louder));
}

} // namespace

bool ScratchBuffers::ensureSize(std::int32_t n) noexcept
{
    const std::size_t size = static_cast<std::size_t>(n > 0 ? n : kDefaultScratchSize);
    try
    {
        // Both new arrays exist before either is swapped in, so a failure
        // leaves the old pair whole and of equal length.
        std::vector<float> in(size, 0.0f);
        std::vector<float> out(size, 0.0f);
        inputRight.swap(in);
        outputRight.swap(out);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// The channels one process call works on.
struct FenrowCompProcessor::Routing
{
    const float* inL = nullptr;
    const float* inR = nullptr; // null: mono input, copied into scratch
    float* outL = nullptr;
    float* outR = nullptr; // null: mono output, written into scratch
    const float* scL = nullptr;
    const float* scR = nullptr;
};

FenrowCompProcessor::FenrowCompProcessor()
{
    for (auto& peak : inputPeak)
        peak.store(0.0f);
    for (auto& peak : outputPeak)
        peak.store(0.0f);
    sharedSettings.store(packSettings(settings));
    setControllerClass(kControllerUID);
}

FUnknown* FenrowCompProcessor::createInstance(void* /*context*/)
{
    try
    {
        auto* processor = new (std::nothrow) FenrowCompProcessor;
        return processor ? static_cast<IAudioProcessor*>(processor) : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

tresult PLUGIN_API FenrowCompProcessor::initialize(FUnknown* context)
{
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk)
        return result;

    // The base accepts a repeated initialisation without a host context;
    // declaring anew keeps exactly three buses.
    removeAudioBusses();
    try
    {
        addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
        addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
        addAudioInput(STR16("Sidechain"), SpeakerArr::kStereo, kAux, 0);
    }
    catch (...)
    {
        // Out of memory: no half-declared component; a later initialize may retry.
        AudioEffect::terminate();
        return kOutOfMemory;
    }
    return kResultOk;
}

tresult PLUGIN_API FenrowCompProcessor::terminate()
{
    return AudioEffect::terminate();
}

tresult PLUGIN_API FenrowCompProcessor::setActive(TBool state)
{
    // The audio thread is not running here: a state it never took is taken now.
    adoptPendingSettings();
    if (state)
    {
        engine.reset();
        resetMeters();
    }
    active = state != 0;
    return AudioEffect::setActive(state);
}

tresult PLUGIN_API FenrowCompProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                           SpeakerArrangement* outputs,
                                                           int32 numOuts)
{
    if (numIns < 1 || numIns > 2 || numOuts != 1 || inputs == nullptr || outputs == nullptr)
        return kResultFalse;
    for (int32 i = 0; i < numIns; ++i)
    {
        if (!isMonoOrStereo(inputs[i]))
            return kResultFalse;
    }
    if (!isMonoOrStereo(outputs[0]))
        return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API FenrowCompProcessor::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API FenrowCompProcessor::setupProcessing(ProcessSetup& setup)
{
    adoptPendingSettings();
    bool prepared = false;
    try
    {
        engine.prepare(setup.sampleRate, setup.maxSamplesPerBlock);
        prepared = true;
    }
    catch (...)
    {
    }
    // Both scratch arrays keep their old, equal size when memory runs out;
    // process then works in chunks of that size.
    prepared = scratch.ensureSize(setup.maxSamplesPerBlock) && prepared;
    if (!prepared)
    {
        // A half-done prepare may leave level arrays of different lengths;
        // a one-entry preparation makes them whole again and needs at most a
        // few bytes.
        try
        {
            engine.prepare(setup.sampleRate, 0);
        }
        catch (...)
        {
        }
    }
    const tresult result = AudioEffect::setupProcessing(setup);
    return prepared ? result : kResultFalse;
}

void FenrowCompProcessor::applyParameter(Vst::ParamID id, double value)
{
    if (!std::isfinite(value))
        return;
    switch (id)
    {
    case kParamInput:
        settings.inputStep = gainStepFromNormalized(value);
        break;
    case kParamOutput:
        settings.outputStep = gainStepFromNormalized(value);
        break;
    case kParamMode:
        settings.mode = modeFromNormalized(value);
        break;
    case kParamDetector:
        settings.detector = detectorFromNormalized(value);
        break;
    default:
        break;
    }
}

void FenrowCompProcessor::updatePeak(float sample, std::atomic<float>& hold)
{
    hold.store(nextPeakHold(hold.load(), sample));
}

void FenrowCompProcessor::adoptPendingSettings()
{
    const std::uint64_t word = sharedSettings.load();
    if ((word & kPendingFlag) == 0)
        return;
    settings = unpackSettings(word);
    engine.setSettings(settings);
    sharedSettings.store(packSettings(settings));
}

void FenrowCompProcessor::intakeParameters(ProcessData& data)
{
    const std::uint64_t word = sharedSettings.load();
    const bool fromState = (word & kPendingFlag) != 0;
    if (fromState)
        settings = unpackSettings(word);
    const CompSettings before = settings;

    if (IParameterChanges* changes = data.inputParameterChanges)
    {
        const int32 count = changes->getParameterCount();
        for (int32 i = 0; i < count; ++i)
        {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (queue == nullptr)
                continue;
            const int32 points = queue->getPointCount();
            if (points <= 0)
                continue;
            int32 sampleOffset = 0;
            ParamValue value = 0.0;
            // Only the last point counts: it holds from the start of the block.
            if (queue->getPoint(points - 1, sampleOffset, value) != kResultOk)
                continue;
            applyParameter(queue->getParameterId(), value);
        }
    }

    if (fromState || data.inputParameterChanges != nullptr)
        engine.setSettings(settings);
    if (fromState || settings != before)
    {
        // Fails, leaving the newer state pending, when setState stored one
        // since the load above.
        std::uint64_t expected = word;
        sharedSettings.compare_exchange_strong(expected, packSettings(settings));
    }
}

tresult PLUGIN_API FenrowCompProcessor::process(ProcessData& data)
{
    intakeParameters(data);

    if (data.numInputs < 1 || data.numOutputs < 1 || data.numSamples <= 0 ||
        data.inputs == nullptr || data.outputs == nullptr)
        return kResultOk;
    const AudioBusBuffers& mainIn = data.inputs[0];
    const AudioBusBuffers& mainOut = data.outputs[0];
    Routing routing;
    routing.inL = channelOf(mainIn, 0);
    routing.outL = channelOf(mainOut, 0);
    // A bus without a readable first channel counts as absent.
    if (routing.inL == nullptr || routing.outL == nullptr)
        return kResultOk;
    // A missing second channel is treated like a mono bus.
    routing.inR = channelOf(mainIn, 1);
    routing.outR = channelOf(mainOut, 1);
    if (data.numInputs >= 2)
    {
        routing.scL = channelOf(data.inputs[1], 0);
        if (routing.scL != nullptr)
        {
            routing.scR = channelOf(data.inputs[1], 1);
            if (routing.scR == nullptr)
                routing.scR = routing.scL;
        }
    }

    if (data.numSamples > static_cast<int32>(scratch.inputRight.size()))
        scratch.ensureSize(data.numSamples);

    processAudio(data, routing);
    emitMeters(data.outputParameterChanges);
    data.outputs[0].silenceFlags = 0;
    return kResultOk;
}

void FenrowCompProcessor::processAudio(ProcessData& data, const Routing& routing)
{
    const int32 numSamples = data.numSamples;
    const bool needsScratch = routing.inR == nullptr || routing.outR == nullptr;

    // Normally the whole block is one chunk. Only when the scratch arrays
    // could not grow to the block is it cut into pieces that fit; the
    // engine's output does not depend on the split.
    float stackIn[kStackChunk];
    float stackOut[kStackChunk];
    float* scratchIn = scratch.inputRight.data();
    float* scratchOut = scratch.outputRight.data();
    int32 chunkSize = numSamples;
    if (needsScratch)
    {
        const auto available = static_cast<int32>(
            std::min<std::size_t>(scratch.inputRight.size(), static_cast<std::size_t>(numSamples)));
        if (available > 0)
            chunkSize = available;
        else
        {
            chunkSize = kStackChunk;
            scratchIn = stackIn;
            scratchOut = stackOut;
        }
    }

    const std::size_t levelCapacity =
        std::min(engine.inputLevel[0].size(), engine.inputLevel[1].size());
    float inHold[2] = {inputPeak[0].load(), inputPeak[1].load()};
    float outHold[2] = {outputPeak[0].load(), outputPeak[1].load()};
    float blockReductionDb = 0.0f;

    for (int32 offset = 0; offset < numSamples; offset += chunkSize)
    {
        const int32 n = std::min(chunkSize, numSamples - offset);
        const float* inL = routing.inL + offset;
        const float* inR = routing.inR ? routing.inR + offset : scratchIn;
        float* outL = routing.outL + offset;
        float* outR = routing.outR ? routing.outR + offset : scratchOut;
        if (routing.inR == nullptr)
            std::copy(inL, inL + n, scratchIn);
        const float* scL = routing.scL ? routing.scL + offset : nullptr;
        const float* scR = routing.scR ? routing.scR + offset : nullptr;

        engine.processBlock(inL, inR, outL, outR, n, scL, scR);

        // Peak holds in locals, published once at the end of the block:
        // only process writes them while processing runs.
        const auto levels =
            static_cast<int32>(std::min(levelCapacity, static_cast<std::size_t>(n)));
        const float* levelL = engine.inputLevel[0].data();
        const float* levelR = engine.inputLevel[1].data();
        PeakHolds holds = {inHold[0], inHold[1], outHold[0], outHold[1]};
        for (int32 i = 0; i < levels; ++i)
            holds = nextPeakHolds(holds, PeakHolds{levelL[i], levelR[i], outL[i], outR[i]});
        inHold[0] = holds[0];
        inHold[1] = holds[1];
        outHold[0] = holds[2];
        outHold[1] = holds[3];
        for (int32 i = levels; i < n; ++i)
        {
            outHold[0] = nextPeakHold(outHold[0], outL[i]);
            outHold[1] = nextPeakHold(outHold[1], outR[i]);
        }
        // The deepest point of the block is the deepest of its chunks.
        if (offset == 0 || engine.blockGainReductionDb > blockReductionDb)
            blockReductionDb = engine.blockGainReductionDb;

        downmixToMono(data.outputs[0], n, outL, outR);
    }

    inputPeak[0].store(inHold[0]);
    inputPeak[1].store(inHold[1]);
    outputPeak[0].store(outHold[0]);
    outputPeak[1].store(outHold[1]);
    grMeter = nextGainReductionMeter(grMeter, blockReductionDb);
}

void FenrowCompProcessor::emitMeters(IParameterChanges* changes)
{
    if (changes == nullptr)
        return;
    const Vst::ParamID ids[5] = {kParamInputMeterL, kParamInputMeterR, kParamOutputMeterL,
                                 kParamOutputMeterR, kParamGainReduction};
    const float values[5] = {meterValueFromLevel(inputPeak[0].load()),
                             meterValueFromLevel(inputPeak[1].load()),
                             meterValueFromLevel(outputPeak[0].load()),
                             meterValueFromLevel(outputPeak[1].load()), grMeter};
    for (int row = 0; row < 5; ++row)
    {
        const float value = values[row];
        // Equal or unordered (NaN): nothing to send.
        if (!(value < lastSent[row] || value > lastSent[row]))
            continue;
        int32 queueIndex = 0;
        if (IParamValueQueue* queue = changes->addParameterData(ids[row], queueIndex))
        {
            int32 pointIndex = 0;
            queue->addPoint(0, static_cast<ParamValue>(value), pointIndex);
        }
        lastSent[row] = value;
    }
}

void FenrowCompProcessor::resetMeters()
{
    outputPeak[1].store(0.0f);
    outputPeak[0].store(0.0f);
    inputPeak[1].store(0.0f);
    inputPeak[0].store(0.0f);
    lastSent.fill(0.0f);
    grMeter = 0.0f;
}

tresult PLUGIN_API FenrowCompProcessor::getState(IBStream* state)
{
    if (state == nullptr)
        return kResultFalse;
    const CompSettings current = unpackSettings(sharedSettings.load() & ~kPendingFlag);
    IBStreamer streamer(state, kLittleEndian);
    streamer.writeInt32(kStateVersion);
    streamer.writeInt32(kGainSteps);
    streamer.writeInt32(current.inputStep);
    streamer.writeInt32(current.outputStep);
    streamer.writeInt32(current.mode);
    streamer.writeInt32(current.detector);
    return kResultOk;
}

tresult PLUGIN_API FenrowCompProcessor::setState(IBStream* state)
{
    if (state == nullptr)
        return kResultFalse;
    IBStreamer streamer(state, kLittleEndian);
    int32 version = 0;
    if (!streamer.readInt32(version))
        return kResultFalse;

    int32 steps = kLegacyGainSteps;
    if (version >= 2)
    {
        if (!streamer.readInt32(steps))
            steps = 0;
        if (steps <= 1)
            steps = kLegacyGainSteps;
    }

    CompSettings restored;
    int32 value = 0;
    if (streamer.readInt32(value))
        restored.inputStep = rescaleGainStep(value, steps);
    if (streamer.readInt32(value))
        restored.outputStep = rescaleGainStep(value, steps);
    if (streamer.readInt32(value))
        restored.mode = std::clamp<int32>(value, kModeFast, kModeSlow);
    if (version >= 3 && streamer.readInt32(value))
        restored.detector = std::clamp<int32>(value, kDetectorMain, kDetectorSidechain);

    if (active)
    {
        // The audio thread takes it at the start of its next block.
        sharedSettings.store(packSettings(restored) | kPendingFlag);
        return kResultOk;
    }
    settings = restored;
    engine.setSettings(settings);
    sharedSettings.store(packSettings(settings));
    return kResultOk;
}

} // namespace Karsel
