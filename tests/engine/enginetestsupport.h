// Signals and a block driver shared by the engine tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "compsettings.h"

namespace Karsel::Test
{

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

// A tone whose level steps through loud bursts, moderate passages, quiet
// passages and silence, so that attack, both releases and the noise floor
// all get exercised. Fully deterministic.
inline Stereo burstySignal(std::size_t frames, double rate, float scale, std::uint32_t seed)
{
    static const float kLevels[] = {1.6f, 0.25f, 0.01f, 0.0f, 0.9f, 0.05f, 3.0f, 0.4f};
    Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
    std::uint32_t noise = seed;
    const std::size_t segment = static_cast<std::size_t>(rate * 0.045) + 1;
    for (std::size_t i = 0; i < frames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const float jitter = static_cast<float>(static_cast<std::int32_t>(noise)) * 1e-11f;
        const float level = kLevels[(i / segment + seed) % 8] * scale;
        const double t = static_cast<double>(i) / rate;
        s.left[i] = level * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * t)) + jitter;
        s.right[i] = level * static_cast<float>(std::sin(2.0 * M_PI * 331.0 * t + 0.7)) - jitter;
    }
    return s;
}

inline Stereo sine(std::size_t frames, double rate, double frequency, float peak)
{
    Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
    for (std::size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] =
            peak *
            static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    return s;
}

enum class SideInput
{
    None,      // both sidechain pointers null
    Stereo,    // both channels given
    LeftOnly,  // scR null
    RightOnly, // scL null
};

struct SettingsChange
{
    std::size_t atFrame; // applied before the first block starting at or after it
    CompSettings settings;
};

struct Rendered
{
    Stereo out;
    std::vector<float> blockGainReduction;
    Stereo levels; // the recorded input levels of every block, concatenated
};

// Runs an engine (or the reference) over a signal in blocks whose sizes cycle
// through `split`.
template <typename Engine>
Rendered render(Engine& engine, const Stereo& in, const Stereo* side, SideInput sideInput,
                const std::vector<int>& split, const std::vector<SettingsChange>& changes = {})
{
    const std::size_t frames = in.left.size();
    Rendered r;
    r.out.left.assign(frames, 0.0f);
    r.out.right.assign(frames, 0.0f);
    std::size_t pos = 0;
    std::size_t nextChange = 0;
    for (std::size_t block = 0; pos < frames; ++block)
    {
        while (nextChange < changes.size() && changes[nextChange].atFrame <= pos)
            engine.setSettings(changes[nextChange++].settings);
        const int n = static_cast<int>(std::min<std::size_t>(
            static_cast<std::size_t>(split[block % split.size()]), frames - pos));
        const float* scL = nullptr;
        const float* scR = nullptr;
        if (side != nullptr && (sideInput == SideInput::Stereo || sideInput == SideInput::LeftOnly))
            scL = side->left.data() + pos;
        if (side != nullptr &&
            (sideInput == SideInput::Stereo || sideInput == SideInput::RightOnly))
            scR = side->right.data() + pos;
        engine.processBlock(in.left.data() + pos, in.right.data() + pos, r.out.left.data() + pos,
                            r.out.right.data() + pos, n, scL, scR);
        r.blockGainReduction.push_back(engine.blockGainReductionDb);
        const std::size_t recorded = std::min<std::size_t>(n, engine.inputLevel[0].size());
        r.levels.left.insert(r.levels.left.end(), engine.inputLevel[0].begin(),
                             engine.inputLevel[0].begin() + recorded);
        r.levels.right.insert(r.levels.right.end(), engine.inputLevel[1].begin(),
                              engine.inputLevel[1].begin() + recorded);
        pos += static_cast<std::size_t>(n);
    }
    return r;
}

// Index of the first sample whose bits differ, or -1 when all are identical.
inline long firstBitDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return static_cast<long>(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        std::uint32_t x;
        std::uint32_t y;
        std::memcpy(&x, &a[i], sizeof x);
        std::memcpy(&y, &b[i], sizeof y);
        if (x != y)
            return static_cast<long>(i);
    }
    return -1;
}

inline float peakOf(const std::vector<float>& v, std::size_t from = 0)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < v.size(); ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

} // namespace Karsel::Test
