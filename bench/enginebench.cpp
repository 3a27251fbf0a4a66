// How fast the engine compresses a stereo signal, against the cost of the
// maths library calls that every stereo sample has to make.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "benchsignal.h"
#include "compressorengine.h"

namespace
{

using namespace Karsel::Bench;

void BM_EngineProcessBlock(benchmark::State& state, std::int32_t mode, std::int32_t detector)
{
    const BenchSignal signal;
    std::vector<float> outL(kBlock), outR(kBlock);

    Karsel::CompressorEngine engine;
    engine.setSettings({kInputStep, kOutputStep, mode, detector});
    engine.prepare(kRate, kBlock);

    std::size_t block = 0;
    for (auto _ : state)
    {
        const std::size_t at = BenchSignal::offset(block++);
        engine.processBlock(signal.inL.data() + at, signal.inR.data() + at, outL.data(),
                            outR.data(), kBlock, signal.scL.data() + at, signal.scR.data() + at);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
    state.counters["reductionDb"] = engine.blockGainReductionDb;
}

// One variant per mode and detector, e.g. BM_EngineProcessBlock/FAST/Sidechain.
const bool engineVariantsRegistered = []
{
    registerModeAndDetectorVariants("BM_EngineProcessBlock", BM_EngineProcessBlock);
    return true;
}();

// The floor: per stereo sample exactly the library calls the signal path
// makes (eight tanhf, one log10f, one expf), as independent calls.
void BM_LibmFloor(benchmark::State& state)
{
    constexpr int kTanh = 8;
    std::vector<float> tanhArgs(kBlock * kTanh);
    std::vector<float> logArgs(kBlock);
    std::vector<float> expArgs(kBlock);
    std::uint32_t seed = 12345u;
    const auto uniform = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
    };
    // Arguments of the sizes the path sees: stage inputs of -2..2, detector
    // levels of 0.1..1.5, gain-law exponents for 0..25 dB of reduction.
    for (float& x : tanhArgs)
        x = uniform() * 4.0f - 2.0f;
    for (float& x : logArgs)
        x = 0.1f + uniform() * 1.4f;
    for (float& x : expArgs)
        x = uniform() * 25.0f * -0.115129254758358f;

    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const float* t = &tanhArgs[static_cast<std::size_t>(i) * kTanh];
            for (int k = 0; k < kTanh; ++k)
                benchmark::DoNotOptimize(tanhf(t[k]));
            benchmark::DoNotOptimize(log10f(logArgs[i]));
            benchmark::DoNotOptimize(expf(expArgs[i]));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
}

BENCHMARK(BM_LibmFloor);

} // namespace
