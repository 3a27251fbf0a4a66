/*
 * Owns the audio buffers of every bus and builds the ProcessData of one block over them. The
 * constructor allocates one float vector per channel and a pointer table per bus; build() only
 * repoints the AudioBusBuffers at those tables and fills the ProcessData fields, so it allocates
 * nothing. The parameter-change objects set through the header are placed into each built
 * ProcessData.
 */
#include "processdatabuilder.h"

namespace FenrowHost
{

using namespace Steinberg;

// A negative maxSamples gives zero capacity rather than a huge allocation.
ProcessDataBuilder::ProcessDataBuilder(std::vector<int32> inputChannels,
                                       std::vector<int32> outputChannels, int32 maxSamples)
    : capacity(maxSamples > 0 ? maxSamples : 0)
{
    makeBuses(inputChannels, capacity, inputBuses, inputBuffers);
    makeBuses(outputChannels, capacity, outputBuses, outputBuffers);
}

void ProcessDataBuilder::makeBuses(const std::vector<int32>& counts, int32 samples,
                                   std::vector<Bus>& buses, std::vector<Vst::AudioBusBuffers>& out)
{
    buses.resize(counts.size());
    out.resize(counts.size());
    for (std::size_t b = 0; b < counts.size(); ++b)
    {
        // A negative count gives a bus with no channels, which resetBuffers reports as zero
        // channels and a null buffer array.
        const std::size_t channelCount = static_cast<std::size_t>(counts[b] > 0 ? counts[b] : 0);
        buses[b].channels.assign(channelCount,
                                 std::vector<float>(static_cast<std::size_t>(samples), 0.0f));
        // The pointers stay valid because the channel vectors are never resized after this.
        for (auto& channel : buses[b].channels)
            buses[b].pointers.push_back(channel.data());
    }
    resetBuffers(buses, out);
}

void ProcessDataBuilder::resetBuffers(std::vector<Bus>& buses,
                                      std::vector<Vst::AudioBusBuffers>& out)
{
    for (std::size_t b = 0; b < buses.size(); ++b)
    {
        out[b].numChannels = static_cast<int32>(buses[b].pointers.size());
        out[b].silenceFlags = 0;
        // A channel-less bus gets null rather than a pointer into an empty vector.
        out[b].channelBuffers32 = buses[b].pointers.empty() ? nullptr : buses[b].pointers.data();
    }
}

float* ProcessDataBuilder::input(int32 bus, int32 channel)
{
    // at() throws std::out_of_range for a bus or channel that does not exist.
    return inputBuses.at(static_cast<std::size_t>(bus))
        .pointers.at(static_cast<std::size_t>(channel));
}

float* ProcessDataBuilder::output(int32 bus, int32 channel)
{
    return outputBuses.at(static_cast<std::size_t>(bus))
        .pointers.at(static_cast<std::size_t>(channel));
}

Vst::ProcessData& ProcessDataBuilder::build(int32 numSamples)
{
    // Resetting each block undoes whatever a test changed in the previous result, since both hold
    // into the same arrays.
    resetBuffers(inputBuses, inputBuffers);
    resetBuffers(outputBuses, outputBuffers);
    for (auto& buffers : outputBuffers)
        buffers.silenceFlags = ~uint64{0};

    processData.processMode = Vst::kRealtime;
    processData.symbolicSampleSize = Vst::kSample32;
    processData.numSamples = numSamples;
    processData.numInputs = static_cast<int32>(inputBuffers.size());
    processData.numOutputs = static_cast<int32>(outputBuffers.size());
    processData.inputs = inputBuffers.empty() ? nullptr : inputBuffers.data();
    processData.outputs = outputBuffers.empty() ? nullptr : outputBuffers.data();
    processData.inputParameterChanges = inChanges;
    processData.outputParameterChanges = outChanges;
    processData.inputEvents = nullptr;
    processData.outputEvents = nullptr;
    processData.processContext = nullptr;
    return processData;
}

} // namespace FenrowHost
