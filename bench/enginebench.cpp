// How fast the engine compresses a stereo signal, against the cost of the
// maths library calls that every stereo sample has to make.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "compressorengine.h"

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBlocks = 64; // cycled, so the signal is not one block repeated

// A loud tone whose level swells and falls, so the gain cell is always
// compressing, attacking and releasing.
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

void BM_EngineProcessBlock(benchmark::State& state, std::int32_t mode, std::int32_t detector)
{
    const std::vector<float> inL = modulatedTone(440.0, 3.0, 0.0);
    const std::vector<float> inR = modulatedTone(553.0, 3.0, 1.0);
    const std::vector<float> scL = modulatedTone(97.0, 5.0, 0.5);
    const std::vector<float> scR = modulatedTone(131.0, 5.0, 2.0);
    std::vector<float> outL(kBlock), outR(kBlock);

    Karsel::CompressorEngine engine;
    engine.setSettings({42, 24, mode, detector});
    engine.prepare(kRate, kBlock);

    std::size_t block = 0;
    for (auto _ : state)
    {
        const std::size_t at = (block++ % kBlocks) * kBlock;
        engine.processBlock(inL.data() + at, inR.data() + at, outL.data(), outR.data(), kBlock,
                            scL.data() + at, scR.data() + at);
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
    const char* const modes[] = {"FAST", "NORMAL", "SLOW"};
    const char* const detectors[] = {"Main", "Sidechain"};
    for (std::int32_t mode = Karsel::kModeFast; mode <= Karsel::kModeSlow; ++mode)
        for (std::int32_t detector = Karsel::kDetectorMain; detector <= Karsel::kDetectorSidechain;
             ++detector)
        {
            const std::string name =
                std::string("BM_EngineProcessBlock/") + modes[mode] + "/" + detectors[detector];
            benchmark::RegisterBenchmark(name.c_str(), BM_EngineProcessBlock, mode, detector);
        }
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
