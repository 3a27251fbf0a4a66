// Sound files for the host tests, through libsndfile: planar float channels
// written as 32-bit float WAV and read back.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

using Channels = std::vector<std::vector<float>>;

// Writes a 32-bit float WAV file. Every channel is taken as long as the first, and an empty
// Channels gives a zero-frame file. Returns false if the file cannot be opened or not every frame
// is written.
inline bool writeWav(const std::string& path, const Channels& channels, int sampleRate)
{
    SF_INFO info{};
    info.channels = static_cast<int>(channels.size());
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    // Planar to interleaved: frame i of channel c goes to index i × count + c, so stereo is stored
    // as L0 R0 L1 R1.
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < frames; ++i)
            interleaved[i * channels.size() + c] = channels[c][i];
    const bool ok = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames)) ==
                    static_cast<sf_count_t>(frames);
    sf_close(file);
    return ok;
}

inline bool readWav(const std::string& path, Channels& channels, int& sampleRate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    sampleRate = info.samplerate;
    // Channels are sized by the frames actually read. A short read gives shorter channels and
    // returns false, but channels and sampleRate are still filled in.
    channels.assign(static_cast<size_t>(info.channels),
                    std::vector<float>(static_cast<size_t>(got)));
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < static_cast<size_t>(got); ++i)
            channels[c][i] = interleaved[i * channels.size() + c];
    return got == info.frames;
}
