// The whole process call of the processor component: the engine's signal of
// BM_EngineProcessBlock in 512-sample stereo blocks with a stereo sidechain,
// a parameter change in every block and the meters sent back, as a host
// drives it. Compare with BM_EngineProcessBlock of the same variant.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "benchsignal.h"
#include "fenrowcompprocessor.h"
#include "hostapplication.h"
#include "parameterchanges.h"
#include "public.sdk/source/common/memorystream.h"

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Karsel::Bench;

void BM_ProcessorProcess(benchmark::State& bench, std::int32_t mode, std::int32_t detector)
{
    const BenchSignal signal;
    std::vector<float> outL(kBlock), outR(kBlock);

    auto host = owned(FenrowHost::HostApplication::create());
    auto processor = owned(new Karsel::FenrowCompProcessor);
    processor->initialize(host);
    SpeakerArrangement ins[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    SpeakerArrangement outs[1] = {SpeakerArr::kStereo};
    processor->setBusArrangements(ins, 2, outs, 1);
    processor->activateBus(kAudio, kInput, 1, true);
    ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
    processor->setupProcessing(setup);
    // The engine benchmark's settings, restored as a host does.
    MemoryStream stateStream;
    for (const std::int32_t v : {3, 61, kInputStep, kOutputStep, mode, detector})
        stateStream.write(const_cast<std::int32_t*>(&v), 4, nullptr);
    stateStream.seek(0, IBStream::kIBSeekSet, nullptr);
    processor->setState(&stateStream);
    processor->setActive(true);

    FenrowHost::ParameterChanges inChanges;
    FenrowHost::ParameterChanges outChanges;
    float* inPointers[2] = {};
    float* scPointers[2] = {};
    float* outPointers[2] = {outL.data(), outR.data()};
    AudioBusBuffers inputs[2];
    AudioBusBuffers outputs[1];
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = kBlock;
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = outputs;
    data.inputParameterChanges = &inChanges;
    data.outputParameterChanges = &outChanges;

    std::size_t block = 0;
    for (auto _ : bench)
    {
        const std::size_t at = BenchSignal::offset(block);
        inPointers[0] = const_cast<float*>(signal.inL.data() + at);
        inPointers[1] = const_cast<float*>(signal.inR.data() + at);
        scPointers[0] = const_cast<float*>(signal.scL.data() + at);
        scPointers[1] = const_cast<float*>(signal.scR.data() + at);
        inputs[0].numChannels = 2;
        inputs[0].channelBuffers32 = inPointers;
        inputs[1].numChannels = 2;
        inputs[1].channelBuffers32 = scPointers;
        outputs[0].numChannels = 2;
        outputs[0].channelBuffers32 = outPointers;
        // A real change every block: the output step moves between 24 and 25.
        inChanges.clear();
        outChanges.clear();
        inChanges.addChange(Karsel::kParamOutput, 0,
                            (24.0 + static_cast<double>(block % 2)) / 60.0);
        processor->process(data);
        ++block;
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()) * kBlock);
    bench.counters["meterPoints"] = outChanges.getParameterCount();
    processor->setActive(false);
    processor->terminate();
}

// One variant per mode and detector, e.g. BM_ProcessorProcess/FAST/Sidechain.
const bool processorVariantsRegistered = []
{
    registerModeAndDetectorVariants("BM_ProcessorProcess", BM_ProcessorProcess);
    return true;
}();

} // namespace
