// The whole process call of the processor component: the engine's signal of
// BM_EngineProcessBlock in 512-sample stereo blocks with a stereo sidechain,
// a parameter change in every block and the meters sent back, as a host
// drives it. Compare with BM_EngineProcessBlock of the same variant.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fenrowcompprocessor.h"
#include "hostapplication.h"
#include "parameterchanges.h"
#include "public.sdk/source/common/memorystream.h"

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBlocks = 64;

std::vector<float> modulatedTone(double frequency, double swellHz, double phase)
{
    std::vector<float> v(kBlock * kBlocks);
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double level = 0.9 + 0.8 * std::sin(2.0 * M_PI * swellHz * t + phase);
        v[i] = static_cast<float>(level * std::sin(2.0 * M_PI * frequency * t));
    }
    return v;
}

void BM_ProcessorProcess(benchmark::State& bench, std::int32_t mode, std::int32_t detector)
{
    const std::vector<float> inL = modulatedTone(440.0, 3.0, 0.0);
    const std::vector<float> inR = modulatedTone(553.0, 3.0, 1.0);
    const std::vector<float> scL = modulatedTone(97.0, 5.0, 0.5);
    const std::vector<float> scR = modulatedTone(131.0, 5.0, 2.0);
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
    // The engine benchmark's settings (input 42, output 24), restored as a host does.
    MemoryStream stateStream;
    for (const std::int32_t v : {3, 61, 42, 24, mode, detector})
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
        const std::size_t at = (block % kBlocks) * kBlock;
        inPointers[0] = const_cast<float*>(inL.data() + at);
        inPointers[1] = const_cast<float*>(inR.data() + at);
        scPointers[0] = const_cast<float*>(scL.data() + at);
        scPointers[1] = const_cast<float*>(scR.data() + at);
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
    const char* const modes[] = {"FAST", "NORMAL", "SLOW"};
    const char* const detectors[] = {"Main", "Sidechain"};
    for (std::int32_t mode = Karsel::kModeFast; mode <= Karsel::kModeSlow; ++mode)
        for (std::int32_t detector = Karsel::kDetectorMain; detector <= Karsel::kDetectorSidechain;
             ++detector)
        {
            const std::string name =
                std::string("BM_ProcessorProcess/") + modes[mode] + "/" + detectors[detector];
            benchmark::RegisterBenchmark(name.c_str(), BM_ProcessorProcess, mode, detector);
        }
    return true;
}();

} // namespace
