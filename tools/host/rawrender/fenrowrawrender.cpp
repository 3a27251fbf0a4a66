// fenrow-rawrender: renders fixed cases through a plug-in bundle, in memory,
// and writes the results as raw files, so that two builds of the plug-in
// (Linux and Windows) can be compared bit for bit.
//
//   fenrow-rawrender BUNDLE OUTDIR [--demo IN.f32]
//
// For every case: OUTDIR/NAME.f32, the output (interleaved 32-bit floats,
// little-endian), and OUTDIR/NAME.meters, the five meter parameters'
// values after each block (64-bit floats). The input signals are made
// with basic arithmetic only, so they are the same bits on every platform.
// --demo also renders IN.f32 (48 kHz stereo, interleaved 32-bit floats)
// with the demo's settings into OUTDIR/demo.f32 and demo.meters.
// Exit status: 0 done, 1 failed, 2 wrong usage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "plugininstance.h"
#include "pluginmodule.h"

namespace
{

using FenrowHost::PluginInstance;
using FenrowHost::PluginModule;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

// The plug-in's parameter IDs, as any host learns them from the controller.
constexpr ParamID kInput = 0;
constexpr ParamID kOutput = 1;
constexpr ParamID kMode = 2;
constexpr ParamID kDetector = 8;
constexpr ParamID kMeters[] = {3, 4, 5, 6, 7};

struct Settings
{
    int inputStep;  // 0..60, 30 is 0 dB
    int outputStep; // 0..60
    int mode;       // 0 FAST, 1 NORMAL, 2 SLOW
    int detector;   // 0 main input, 1 sidechain
};

struct Change
{
    size_t atFrame; // applied before the first block starting at or after it
    Settings settings;
};

struct Case
{
    const char* name;
    double rate;
    int maxBlock;
    std::vector<int> split; // block sizes, cycled
    Settings settings;
    int inputChannels;
    int outputChannels;
    int sidechainChannels;
    std::vector<Change> changes;
};

// The compressor engine's own test cases, as a host can set them.
std::vector<Case> renderCases()
{
    return {
        {"NormalMain44k", 44100, 512, {512}, {30, 30, 1, 0}, 2, 2, 0, {}},
        {"FastMainHot48k", 48000, 512, {1, 7, 64, 300}, {42, 24, 0, 0}, 2, 2, 0, {}},
        {"SlowMain96k", 96000, 333, {333}, {50, 10, 2, 0}, 2, 2, 0, {}},
        {"FastMain8kShortAttack", 8000, 64, {64, 13}, {45, 30, 0, 0}, 2, 2, 0, {}},
        {"SidechainStereo48k", 48000, 128, {128, 1, 77}, {36, 30, 1, 1}, 2, 2, 2, {}},
        {"SidechainMono44k", 44100, 512, {512}, {30, 33, 0, 1}, 2, 2, 1, {}},
        {"SidechainMissing", 44100, 512, {512}, {48, 30, 1, 1}, 2, 2, 0, {}},
        {"SidechainFast8k", 8000, 32, {32}, {40, 40, 0, 1}, 2, 2, 2, {}},
        {"MonoIn44k", 44100, 256, {256}, {40, 30, 1, 0}, 1, 1, 0, {}},
        {"StereoToMono48k", 48000, 256, {256}, {44, 30, 0, 0}, 2, 1, 0, {}},
        {"GainAndModeChanges44k",
         44100,
         512,
         {512, 31},
         {30, 30, 1, 0},
         2,
         2,
         2,
         {{6000, {55, 0, 1, 0}},
          {12000, {10, 60, 0, 0}},
          {18000, {44, 12, 2, 1}},
          {24000, {44, 12, 2, 0}},
          {27000, {0, 60, 0, 1}}}},
        {"GainChangesEveryBlock48k",
         48000,
         64,
         {64},
         {30, 30, 0, 0},
         2,
         2,
         0,
         {{640, {31, 29, 0, 0}},
          {1280, {60, 29, 0, 0}},
          {1344, {0, 60, 0, 0}},
          {1408, {45, 30, 1, 0}}}},
    };
}

using Channels = std::vector<std::vector<float>>;

// A sine made of a parabola per half cycle: only additions and
// multiplications, which round alike everywhere (libm's sin does not).
double parabolicSine(double phase)
{
    const double t = phase < 0.5 ? phase : phase - 1.0; // -0.5 .. 0.5
    const double magnitude = t < 0 ? -t : t;
    return 8.0 * t - 16.0 * t * magnitude;
}

// Tones whose level steps through loud bursts, moderate and quiet passages
// and silence, with a little noise: attack, both releases and the noise
// floor all get exercised.
Channels burstySignal(int channelCount, size_t frames, double rate, float scale,
                      std::uint32_t seed)
{
    static const float kLevels[] = {1.6f, 0.25f, 0.01f, 0.0f, 0.9f, 0.05f, 3.0f, 0.4f};
    Channels channels(static_cast<size_t>(channelCount), std::vector<float>(frames));
    const size_t segment = static_cast<size_t>(rate * 0.045) + 1;
    std::uint32_t noise = seed;
    std::vector<double> phase(static_cast<size_t>(channelCount), 0.0);
    for (size_t i = 0; i < frames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const float jitter = static_cast<float>(static_cast<std::int32_t>(noise)) * 1e-11f;
        const float level = kLevels[(i / segment + seed) % 8] * scale;
        for (size_t c = 0; c < phase.size(); ++c)
        {
            channels[c][i] = level * static_cast<float>(parabolicSine(phase[c])) +
                             (c == 0 ? jitter : -jitter);
            phase[c] += (220.0 + 111.0 * static_cast<double>(c)) / rate;
            if (phase[c] >= 1.0)
                phase[c] -= 1.0;
        }
    }
    return channels;
}

void apply(PluginInstance& instance, const Settings& s)
{
    instance.setParameter(kInput, s.inputStep / 60.0);
    instance.setParameter(kOutput, s.outputStep / 60.0);
    instance.setParameter(kMode, s.mode * 0.5);
    instance.setParameter(kDetector, s.detector);
}

struct Result
{
    std::vector<float> interleaved;
    std::vector<double> meters;
};

struct Job
{
    double rate;
    int maxBlock;
    std::vector<int> split;
    Channels input;
    Channels sidechain;
    int outputChannels;
    std::vector<Change> changes;
};

bool render(PluginInstance& instance, Job& job, Result& result, std::string& error)
{
    const auto inputChannels = static_cast<std::int32_t>(job.input.size());
    const auto sidechainChannels = static_cast<std::int32_t>(job.sidechain.size());
    if (!instance.prepare(job.rate, job.maxBlock, inputChannels, job.outputChannels,
                          sidechainChannels, error))
        return false;
    const size_t frames = job.input.front().size();
    Channels output(static_cast<size_t>(job.outputChannels), std::vector<float>(frames));
    size_t nextChange = 0;
    size_t position = 0;
    for (size_t block = 0; position < frames; ++block)
    {
        while (nextChange < job.changes.size() && job.changes[nextChange].atFrame <= position)
            apply(instance, job.changes[nextChange++].settings);
        const auto count = static_cast<std::int32_t>(
            std::min<size_t>(static_cast<size_t>(job.split[block % job.split.size()]),
                             frames - position));
        std::vector<float*> in, out, side;
        for (auto& channel : job.input)
            in.push_back(channel.data() + position);
        for (auto& channel : output)
            out.push_back(channel.data() + position);
        for (auto& channel : job.sidechain)
            side.push_back(channel.data() + position);
        if (!instance.process(in.data(), out.data(), side.empty() ? nullptr : side.data(), count))
        {
            error = "process failed";
            return false;
        }
        const auto& sent = instance.lastOutputValues();
        for (const ParamID id : kMeters)
        {
            const auto found = sent.find(id);
            result.meters.push_back(found != sent.end() ? found->second : 0.0);
        }
        position += static_cast<size_t>(count);
    }
    instance.stop();
    result.interleaved.reserve(frames * output.size());
    for (size_t i = 0; i < frames; ++i)
        for (const auto& channel : output)
            result.interleaved.push_back(channel[i]);
    return true;
}

template <typename T> bool writeRaw(const std::string& path, const std::vector<T>& values)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(T)));
    return static_cast<bool>(file);
}

bool readRawFloats(const std::string& path, std::vector<float>& values)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const auto size = static_cast<size_t>(file.tellg());
    values.resize(size / sizeof(float));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(float)));
    return static_cast<bool>(file);
}

bool renderAndWrite(PluginModule& module, Job& job, const std::string& base, std::string& error)
{
    auto instance = PluginInstance::create(module, error);
    Result result;
    if (!instance || !render(*instance, job, result, error))
        return false;
    if (!writeRaw(base + ".f32", result.interleaved) || !writeRaw(base + ".meters", result.meters))
    {
        error = "cannot write " + base;
        return false;
    }
    return true;
}

Job caseJob(const Case& c)
{
    const auto frames = static_cast<size_t>(c.rate * 0.7);
    Job job{c.rate,
            c.maxBlock,
            c.split,
            burstySignal(c.inputChannels, frames, c.rate, 1.0f, 3),
            burstySignal(c.sidechainChannels, frames, c.rate, 0.8f, 6),
            c.outputChannels,
            c.changes};
    job.changes.insert(job.changes.begin(), Change{0, c.settings});
    return job;
}

// The demo's signal with its settings: Input +12 dB, Mode FAST, Output +9 dB.
bool demoJob(const std::string& path, Job& job, std::string& error)
{
    std::vector<float> interleaved;
    if (!readRawFloats(path, interleaved) || interleaved.size() < 2)
    {
        error = "cannot read " + path;
        return false;
    }
    const size_t frames = interleaved.size() / 2;
    job = Job{48000, 512, {512}, Channels(2, std::vector<float>(frames)), {}, 2,
              {{0, {42, 39, 0, 0}}}};
    for (size_t i = 0; i < frames; ++i)
    {
        job.input[0][i] = interleaved[2 * i];
        job.input[1][i] = interleaved[2 * i + 1];
    }
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: fenrow-rawrender BUNDLE OUTDIR [--demo IN.f32]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--demo"))
        return usage();
    const std::string folder = argv[2];
#if defined(_WIN32)
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    std::string error;
    auto module = PluginModule::load(argv[1], error);
    if (!module)
    {
        std::fprintf(stderr, "fenrow-rawrender: %s\n", error.c_str());
        return 1;
    }
    for (const Case& c : renderCases())
    {
        Job job = caseJob(c);
        if (!renderAndWrite(*module, job, folder + separator + c.name, error))
        {
            std::fprintf(stderr, "fenrow-rawrender: %s: %s\n", c.name, error.c_str());
            return 1;
        }
    }
    if (argc == 5)
    {
        Job job;
        if (!demoJob(argv[4], job, error) ||
            !renderAndWrite(*module, job, folder + separator + "demo", error))
        {
            std::fprintf(stderr, "fenrow-rawrender: demo: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
