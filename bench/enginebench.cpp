// How fast the engine compresses a stereo signal, against the cost of the
// maths function calls that every stereo sample has to make: through the C
// library (BM_LibmFloor) and through the engine's own correctly rounded
// functions (BM_MathFloor). Compare them in one interleaved run:
//   fenrow_bench --benchmark_filter='Engine|Floor' --benchmark_repetitions=5
//                --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "benchsignal.h"
#include "compressorengine.h"
#include "crmath.h"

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

// The floors: per stereo sample exactly the function calls the signal path
// makes (eight tanhf, one log10f, one expf), as independent calls, through the
// C library and through the engine's own correctly rounded functions.
struct FloorArguments
{
    static constexpr int kTanh = 8;
    std::vector<float> tanhArgs = std::vector<float>(kBlock * kTanh);
    std::vector<float> logArgs = std::vector<float>(kBlock);
    std::vector<float> expArgs = std::vector<float>(kBlock);

    FloorArguments()
    {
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
    }
};

template <typename Tanh, typename Log10, typename Exp>
void runFloor(benchmark::State& state, Tanh tanhFunction, Log10 log10Function, Exp expFunction)
{
    const FloorArguments args;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const float* t = &args.tanhArgs[static_cast<std::size_t>(i) * FloorArguments::kTanh];
            for (int k = 0; k < FloorArguments::kTanh; ++k)
                benchmark::DoNotOptimize(tanhFunction(t[k]));
            benchmark::DoNotOptimize(log10Function(args.logArgs[i]));
            benchmark::DoNotOptimize(expFunction(args.expArgs[i]));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
}

void BM_LibmFloor(benchmark::State& state)
{
    runFloor(
        state, [](float x) { return tanhf(x); }, [](float x) { return log10f(x); },
        [](float x) { return expf(x); });
}

BENCHMARK(BM_LibmFloor);

void BM_MathFloor(benchmark::State& state)
{
    runFloor(state, Karsel::crTanhf, Karsel::crLog10f, Karsel::crExpf);
}

BENCHMARK(BM_MathFloor);

} // namespace
