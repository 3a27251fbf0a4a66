// The signal both benchmarks process, so the engine's figures and the whole
// processor's compare one for one: a loud stereo programme with a stereo
// sidechain, cycled over many blocks.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "compsettings.h"

namespace Karsel::Bench
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBlocks = 64; // cycled, so the signal is not one block repeated

// The input and output steps both benchmarks run with.
constexpr std::int32_t kInputStep = 42;
constexpr std::int32_t kOutputStep = 24;

// A loud tone whose level swells and falls, so the gain cell is always
// compressing, attacking and releasing.
inline std::vector<float> modulatedTone(double frequency, double swellHz, double phase)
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

struct BenchSignal
{
    std::vector<float> inL = modulatedTone(440.0, 3.0, 0.0);
    std::vector<float> inR = modulatedTone(553.0, 3.0, 1.0);
    std::vector<float> scL = modulatedTone(97.0, 5.0, 0.5);
    std::vector<float> scR = modulatedTone(131.0, 5.0, 2.0);

    // Where block number `block` starts, cycling through the signal.
    static std::size_t offset(std::size_t block) { return (block % kBlocks) * kBlock; }
};

// Registers `run` once per mode and detector, e.g. <name>/FAST/Sidechain.
template <typename Run> void registerModeAndDetectorVariants(const std::string& name, Run run)
{
    const char* const modes[] = {"FAST", "NORMAL", "SLOW"};
    const char* const detectors[] = {"Main", "Sidechain"};
    for (std::int32_t mode = kModeFast; mode <= kModeSlow; ++mode)
        for (std::int32_t detector = kDetectorMain; detector <= kDetectorSidechain; ++detector)
        {
            const std::string variant = name + "/" + modes[mode] + "/" + detectors[detector];
            benchmark::RegisterBenchmark(variant.c_str(), run, mode, detector);
        }
}

} // namespace Karsel::Bench
