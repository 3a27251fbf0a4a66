/*
 * Keeps an audio processor's buses in four lists (audio and event, each in and out) together with
 * its processing setup. The add methods append a new bus that the list then owns. The index
 * getters return null for an index out of range or for a bus of another type. Bus arrangements are
 * read and written for audio buses only, and setupProcessing copies the host's setup, with
 * canProcessSampleSize deciding whether the sample size is taken.
 */
#include "public.sdk/source/vst/vstaudioeffect.h"

namespace Steinberg
{
namespace Vst
{

namespace
{

// The list owns its buses through IPtr; the caller gets a plain pointer.
template <typename T, typename... Args> T* appendBus(BusList& list, Args&&... args)
{
    // owned takes over the one reference that new gives, so once the local IPtr goes out of scope
    // the list's copy is the reference left, and the returned pointer stays valid while the bus
    // stays in the list.
    IPtr<Bus> bus = owned(new T(args...));
    list.push_back(bus);
    return static_cast<T*>(bus.get());
}

template <typename T> T* busAt(BusList& list, int32 index)
{
    if (index < 0 || index >= static_cast<int32>(list.size()))
        return nullptr;
    // FCast yields null when the bus stored there is not a T, so callers test the result just as
    // they would for a bad index.
    return FCast<T>(list.at(static_cast<size_t>(index)).get());
}

} // namespace

AudioEffect::AudioEffect()
{
    // These defaults hold until the host calls setupProcessing: realtime, 32-bit samples,
    // 1024-sample blocks at 44.1 kHz.
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                     int32 flags)
{
    return appendBus<AudioBus>(audioInputs, name, busType, flags, arr);
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                      int32 flags)
{
    return appendBus<AudioBus>(audioOutputs, name, busType, flags, arr);
}

AudioBus* AudioEffect::getAudioInput(int32 index)
{
    return busAt<AudioBus>(audioInputs, index);
}

AudioBus* AudioEffect::getAudioOutput(int32 index)
{
    return busAt<AudioBus>(audioOutputs, index);
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType busType,
                                     int32 flags)
{
    return appendBus<EventBus>(eventInputs, name, busType, flags, channels);
}

EventBus* AudioEffect::addEventOutput(const TChar* name, int32 channels, BusType busType,
                                      int32 flags)
{
    return appendBus<EventBus>(eventOutputs, name, busType, flags, channels);
}

EventBus* AudioEffect::getEventInput(int32 index)
{
    return busAt<EventBus>(eventInputs, index);
}

EventBus* AudioEffect::getEventOutput(int32 index)
{
    return busAt<EventBus>(eventOutputs, index);
}

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0)
        return kInvalidArgument;
    // Asking for more arrangements than there are declared buses is refused, not treated as a bad
    // argument. With two audio inputs, numIns 3 gives kResultFalse, while numIns 1 sets only input
    // 0 and leaves input 1 as it was.
    if (numIns > static_cast<int32>(audioInputs.size()) ||
        numOuts > static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;

    // Every check runs before these loops, so a refused call changes no bus.
    for (int32 i = 0; i < numIns; ++i)
    {
        if (AudioBus* bus = getAudioInput(i))
            bus->setArrangement(inputs[i]);
    }
    for (int32 i = 0; i < numOuts; ++i)
    {
        if (AudioBus* bus = getAudioOutput(i))
            bus->setArrangement(outputs[i]);
    }
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index,
                                                  SpeakerArrangement& arr)
{
    BusList* list = getBusList(kAudio, dir);
    // An index past the list gives kInvalidArgument; a bus that is there but is not an AudioBus
    // gives kResultFalse.
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    if (AudioBus* bus = busAt<AudioBus>(*list, index))
    {
        arr = bus->getArrangement();
        return kResultTrue;
    }
    return kResultFalse;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup)
{
    // These three fields are stored even when the sample size below is refused and kResultFalse
    // comes back.
    processSetup.processMode = setup.processMode;
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.sampleRate = setup.sampleRate;
    // The sample size is stored only when the (possibly overridden) check
    // accepts it.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
