// Audio buffers and the ProcessData of one process call, laid out as a host
// lays them out: one AudioBusBuffers per bus, one float array per channel.
// Everything is allocated in the constructor; building a block allocates
// nothing, so a steady-state process loop stays allocation-free.
#pragma once

#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace FenrowHost
{

class ProcessDataBuilder
{
public:
    // Channel counts per input bus and per output bus; every channel holds
    // maxSamples floats.
    ProcessDataBuilder(std::vector<Steinberg::int32> inputChannels,
                       std::vector<Steinberg::int32> outputChannels, Steinberg::int32 maxSamples);

    ProcessDataBuilder(const ProcessDataBuilder&) = delete;
    ProcessDataBuilder& operator=(const ProcessDataBuilder&) = delete;

    float* input(Steinberg::int32 bus, Steinberg::int32 channel);
    float* output(Steinberg::int32 bus, Steinberg::int32 channel);
    Steinberg::int32 maxSamples() const { return capacity; }

    // Fills every input channel with one value per sample from fn(channel
    // index over all input buses, sample index).
    template <typename Fn> void fillInputs(Steinberg::int32 numSamples, Fn fn);

    void setInputParameterChanges(Steinberg::Vst::IParameterChanges* changes)
    {
        inChanges = changes;
    }
    void setOutputParameterChanges(Steinberg::Vst::IParameterChanges* changes)
    {
        outChanges = changes;
    }

    // The ProcessData for a block of numSamples samples (32-bit, realtime):
    // bus buffers reset to their channels, silence flags of the outputs set
    // to all ones so that a processor clearing them is seen. Tests may alter
    // the result (null arrays, channel counts) before passing it on.
    Steinberg::Vst::ProcessData& build(Steinberg::int32 numSamples);

    Steinberg::Vst::ProcessData& data() { return processData; }

private:
    struct Bus
    {
        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;
    };

    static void makeBuses(const std::vector<Steinberg::int32>& counts, Steinberg::int32 samples,
                          std::vector<Bus>& buses,
                          std::vector<Steinberg::Vst::AudioBusBuffers>& out);
    static void resetBuffers(std::vector<Bus>& buses,
                             std::vector<Steinberg::Vst::AudioBusBuffers>& out);

    Steinberg::int32 capacity;
    std::vector<Bus> inputBuses;
    std::vector<Bus> outputBuses;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuffers;
    std::vector<Steinberg::Vst::AudioBusBuffers> outputBuffers;
    Steinberg::Vst::IParameterChanges* inChanges = nullptr;
    Steinberg::Vst::IParameterChanges* outChanges = nullptr;
    Steinberg::Vst::ProcessData processData;
};

template <typename Fn> void ProcessDataBuilder::fillInputs(Steinberg::int32 numSamples, Fn fn)
{
    Steinberg::int32 index = 0;
    for (Bus& bus : inputBuses)
    {
        for (auto& channel : bus.channels)
        {
            for (Steinberg::int32 i = 0; i < numSamples && i < capacity; ++i)
                channel[static_cast<std::size_t>(i)] = fn(index, i);
            ++index;
        }
    }
}

} // namespace FenrowHost
