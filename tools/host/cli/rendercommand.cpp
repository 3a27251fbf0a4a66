/*
 * Runs the render command. It parses the options, opens the input and the optional sidechain, and
 * checks the output target. It then loads and prepares the plug-in and streams the input through
 * it block by block into a PendingOutput. That output is committed only once the whole input has
 * been read without error. Every failure throws a Failure, either before any output exists or
 * while the output is still only a scratch file. Afterwards a summary lists the read-only
 * parameters as meters with their last display texts, plus the largest gain reduction.
 */
#include "rendercommand.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audiofiles.h"
#include "clifailure.h"
#include "commandsupport.h"
#include "settings.h"

namespace FenrowHost
{

namespace
{

using namespace Steinberg;

constexpr int kDefaultBlock = 512;
// Caps each per-channel buffer allocated in the render at 2^20 floats.
constexpr int kMaxBlock = 1 << 20;
// Files longer than this many seconds show a progress line.
constexpr double kProgressAfterSeconds = 10.0;

struct RenderOptions
{
    std::string bundle;
    std::string input;
    std::string output;
    std::string sidechain;
    SettingRequests settings;
    int block = kDefaultBlock;
};

// strtol must consume the whole text: "512" passes, while "", "12k", "0", values above kMaxBlock
// and values beyond long's range (errno set) fail with status 2.
int parseBlockSize(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > kMaxBlock)
        usageError("--block needs a whole number of samples from 1 to " +
                   std::to_string(kMaxBlock) + ", not \"" + text + "\"");
    return static_cast<int>(value);
}

// Options may come before, between or after the three positional words. Each option takes its
// value either as the next argument or after '='. A lone "-" counts as positional, not as an
// option.
RenderOptions parseRenderOptions(const std::vector<std::string>& args)
{
    RenderOptions options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Consumes the following argument as the option's value, whatever it looks like.
        auto value = [&](const char* option) -> std::string
        {
            if (i + 1 >= args.size())
                usageError(std::string(option) + " needs a value");
            return args[++i];
        };
        if (arg == "--set")
            addSetting(options.settings, value("--set"));
        else if (arg.rfind("--set=", 0) == 0)
            addSetting(options.settings, arg.substr(6));
        else if (arg == "--sidechain")
            options.sidechain = value("--sidechain");
        else if (arg.rfind("--sidechain=", 0) == 0)
            options.sidechain = arg.substr(12);
        else if (arg == "--block")
            options.block = parseBlockSize(value("--block"));
        else if (arg.rfind("--block=", 0) == 0)
            options.block = parseBlockSize(arg.substr(8));
        else if (arg.size() > 1 && arg[0] == '-')
            usageError("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (positional.size() != 3)
        usageError("render needs BUNDLE, IN and OUT");
    options.bundle = positional[0];
    options.input = positional[1];
    options.output = positional[2];
    return options;
}

// A bus the plug-in declares but the run leaves unfed gets silence; say so
// once, since it may be what the plug-in listens to.
void noteSilentInputs(const PluginInstance& instance, int32 fedBuses)
{
    Vst::IComponent& component = *instance.component();
    const int32 count = component.getBusCount(Vst::kAudio, Vst::kInput);
    // Buses from index fedBuses up are unfed: with fedBuses 1 and three declared inputs, buses 1
    // and 2 are reported.
    for (int32 bus = fedBuses; bus < count; ++bus)
    {
        Vst::BusInfo info{};
        std::string name;
        if (component.getBusInfo(Vst::kAudio, Vst::kInput, bus, info) == kResultOk)
            name = lowerCase(asciiText(info.name, 128));
        // A bus whose info is refused, or whose name is empty, is reported by number.
        if (name.empty())
            std::fprintf(stderr, "fenrow-host: audio input bus %d is silent\n", bus);
        else
            std::fprintf(stderr, "fenrow-host: the %s input is silent\n", name.c_str());
    }
}

// ---- summary --------------------------------------------------------------

// The channel a meter's title names by its last word ("Input Meter R"), if
// any: a run with fewer channels shows none of that channel's meters.
std::optional<int> channelNamedBy(const std::string& title)
{
    const size_t space = title.find_last_of(' ');
    if (space == std::string::npos)
        return std::nullopt;
    // Only the last word counts, and letter case is ignored: "Output Meter Left" gives 0, "Input
    // Meter R" gives 1, and "Gain Reduction" gives none.
    const std::string word = lowerCase(title.substr(space + 1));
    if (word == "l" || word == "left")
        return 0;
    if (word == "r" || word == "right")
        return 1;
    return std::nullopt;
}

bool isGainReductionMeter(const std::string& title)
{
    // The phrase may appear anywhere in the title, in any letter case.
    return lowerCase(title).find("gain reduction") != std::string::npos;
}

// Prints the frame count line, then every read-only parameter as a meter. Meters named for a
// channel the run lacks are skipped, so a mono run drops the right-channel meters.
void printSummary(const PluginInstance& instance, sf_count_t frames, int sampleRate, int channels,
                  int block)
{
    std::printf("rendered %lld frame%s at %d Hz, %d channel%s, block %d\n",
                static_cast<long long>(frames), frames == 1 ? "" : "s", sampleRate, channels,
                channels == 1 ? "" : "s", block);

    std::vector<Vst::ParameterInfo> meters;
    for (const auto& parameter : instance.parameters())
    {
        const auto channel = channelNamedBy(PluginInstance::parameterTitle(parameter));
        if ((parameter.flags & Vst::ParameterInfo::kIsReadOnly) != 0 &&
            (!channel || *channel < channels))
            meters.push_back(parameter);
    }
    if (meters.empty())
        return;
    // Titles are padded to the longest one so that the display texts line up.
    size_t width = 0;
    for (const auto& meter : meters)
        width = std::max(width, PluginInstance::parameterTitle(meter).size());

    std::printf("meters, last values in the plug-in's own display text:\n");
    std::optional<Vst::ParameterInfo> gainReduction;
    for (const auto& meter : meters)
    {
        const std::string title = PluginInstance::parameterTitle(meter);
        // The controller's current normalized value, i.e. where the run left it.
        const double value = instance.controller()->getParamNormalized(meter.id);
        std::printf("  %-*s  %s\n", static_cast<int>(width), title.c_str(),
                    instance.displayString(meter.id, value).c_str());
        // Only the first meter whose title mentions gain reduction is kept for the final line.
        if (!gainReduction && isGainReductionMeter(title))
            gainReduction = meter;
    }
    if (!gainReduction)
        return;
    // The peak the instance recorded for that id is preferred; with none recorded, the current
    // value is used.
    const auto& peaks = instance.peakOutputValues();
    const auto peak = peaks.find(gainReduction->id);
    const double largest = peak != peaks.end()
                               ? peak->second
                               : instance.controller()->getParamNormalized(gainReduction->id);
    std::printf("largest gain reduction, in the plug-in's own display text: %s\n",
                instance.displayString(gainReduction->id, largest).c_str());
}

// ---- rendering ------------------------------------------------------------

class Progress
{
public:
    // The progress line appears only for input longer than 10 s of audio.
    explicit Progress(sf_count_t total, double seconds)
        : totalFrames(total), shown(seconds > kProgressAfterSeconds)
    {
    }
    void update(sf_count_t done)
    {
        if (!shown || totalFrames <= 0)
            return;
        // A line is drawn only when the percentage enters a new 5 % band: 7 % after 4 % draws, 9 %
        // after 7 % does not. Integer division puts the starting -1 in the same band as 0..4, so
        // the first line appears at 5 %.
        const int percent = static_cast<int>(done * 100 / totalFrames);
        if (percent / 5 != lastPercent / 5)
        {
            // '\r' rewrites the same terminal line each time, and finish ends it with a newline.
            std::fprintf(stderr, "\rrendering: %3d%%", percent);
            std::fflush(stderr);
            lastPercent = percent;
        }
    }
    void finish()
    {
        if (shown)
            std::fprintf(stderr, "\rrendering: 100%%\n");
    }

private:
    sf_count_t totalFrames;
    bool shown;
    int lastPercent = -1;
};

std::unique_ptr<SoundFile> openAudio(const std::string& path)
{
    auto sound = openSoundForReading(path);
    if (sound->info.channels < 1 || sound->info.channels > 2)
        fail(path + " has " + std::to_string(sound->info.channels) +
             " channels; only mono and stereo are processed");
    if (sound->info.samplerate <= 0)
        fail(path + " has no sample rate");
    return sound;
}

// Checked before any work. Nothing is written over a file the render
// reads: its audio would be gone.
void checkOutput(const std::string& target, const RenderOptions& options)
{
    // The check runs on the resolved target, while messages name the path the user gave.
    if (const std::string reason = unwritableReason(target); !reason.empty())
        fail("cannot write " + options.output + ": " + reason);
    // isSameFile compares device and inode, so a hard or symbolic link to IN is caught as well.
    if (isSameFile(target, options.input))
        fail("the output " + options.output + " is the same file as the input " + options.input +
             "; nothing was written");
    if (!options.sidechain.empty() && isSameFile(target, options.sidechain))
        fail("the output " + options.output + " is the same file as the sidechain input " +
             options.sidechain + "; nothing was written");
}

// Each planar vector must already hold at least `frames` samples; a short last block fills only
// the front of each one.
void deinterleave(const std::vector<float>& interleaved, int channels, sf_count_t frames,
                  std::vector<std::vector<float>>& planar)
{
    for (int c = 0; c < channels; ++c)
        for (sf_count_t i = 0; i < frames; ++i)
            planar[c][i] = interleaved[i * channels + c];
}

// Pointers into the vectors' storage. They stay valid because the render never resizes these
// vectors.
std::vector<float*> pointersTo(std::vector<std::vector<float>>& channels)
{
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back(channel.data());
    return pointers;
}

} // namespace

int runRenderCommand(const std::vector<std::string>& args)
{
    const RenderOptions options = parseRenderOptions(args);
    // The output format is checked first, so an unknown extension fails as wrong usage before any
    // file is opened.
    const int format = outputFormatFor(options.output);
    // target is the file behind any link and serves for the checks and the final replace;
    // options.output stays the name used in messages.
    const std::string target = writeTarget(options.output);

    auto input = openAudio(options.input);
    std::unique_ptr<SoundFile> sidechain;
    if (!options.sidechain.empty())
    {
        sidechain = openAudio(options.sidechain);
        // The sidechain is not resampled, so the two rates must match exactly; channel counts may
        // still differ.
        if (sidechain->info.samplerate != input->info.samplerate)
            fail("the sidechain file runs at " + std::to_string(sidechain->info.samplerate) +
                 " Hz, the input at " + std::to_string(input->info.samplerate) +
                 " Hz; both must have the same sample rate");
    }
    // Runs after both inputs have opened and before the plug-in loads.
    checkOutput(target, options);

    auto module = loadModule(options.bundle);
    auto instance = createInstance(*module);
    const auto settings = resolveSettings(*instance, options.settings);

    const int channels = input->info.channels;
    const int sidechainChannels = sidechain ? sidechain->info.channels : 0;
    std::string error;
    // Input and output both use the input's channel count; a sidechain count of 0 is passed when
    // no sidechain file was given.
    if (!instance->prepare(input->info.samplerate, options.block, channels, channels,
                           sidechainChannels, error))
        fail(error);
    applySettings(*instance, settings);
    // With a sidechain file, two buses (main and sidechain) are fed; otherwise only bus 0, and
    // every later declared input is reported as silent.
    noteSilentInputs(*instance, sidechain ? 2 : 1);

    PendingOutput output(target, options.output, format, channels, input->info.samplerate);
    const size_t block = static_cast<size_t>(options.block);
    std::vector<float> interleaved(block * channels);
    // At least one channel's worth, so the buffer is never empty when there is no sidechain.
    std::vector<float> sidechainInterleaved(block * std::max(sidechainChannels, 1));
    std::vector<std::vector<float>> in(channels, std::vector<float>(block));
    std::vector<std::vector<float>> out(channels, std::vector<float>(block));
    std::vector<std::vector<float>> sc(sidechainChannels, std::vector<float>(block));
    const std::vector<float*> inPointers = pointersTo(in);
    const std::vector<float*> outPointers = pointersTo(out);
    const std::vector<float*> scPointers = pointersTo(sc);

    Progress progress(input->info.frames,
                      static_cast<double>(input->info.frames) / input->info.samplerate);
    sf_count_t done = 0;
    for (;;)
    {
        // The last block returns fewer frames. A result of 0 ends the loop both at end of file and
        // on a read error; the sf_error check after the loop tells the two apart.
        const sf_count_t frames = sf_readf_float(input->file, interleaved.data(), options.block);
        if (frames <= 0)
            break;
        deinterleave(interleaved, channels, frames, in);
        if (sidechain)
        {
            // A shorter sidechain goes on as silence.
            sf_count_t got = sf_readf_float(sidechain->file, sidechainInterleaved.data(), frames);
            // A negative count is treated as nothing read. The frames from got up to frames are
            // then zeroed: got 100 of a 512-frame stereo block zeroes samples 200 to 1023.
            got = std::max<sf_count_t>(got, 0);
            std::fill(sidechainInterleaved.begin() + got * sidechainChannels,
                      sidechainInterleaved.begin() + frames * sidechainChannels, 0.0f);
            deinterleave(sidechainInterleaved, sidechainChannels, frames, sc);
        }
        // The sidechain pointers are passed only when a sidechain file was opened, and nullptr
        // otherwise.
        if (!instance->process(inPointers.data(), outPointers.data(),
                               sidechain ? scPointers.data() : nullptr, static_cast<int32>(frames)))
            fail("the plug-in failed to process a block");
        // The output is interleaved back into the input buffer, which is free once it has been
        // deinterleaved.
        for (int c = 0; c < channels; ++c)
            for (sf_count_t i = 0; i < frames; ++i)
                interleaved[i * channels + c] = out[c][i];
        output.write(interleaved.data(), frames);
        done += frames;
        progress.update(done);
    }
    // A loop ended by a read error fails here, before commit, so the target is never replaced.
    if (sf_error(input->file) != SF_ERR_NO_ERROR)
        fail("cannot read " + options.input + ": " + libraryReason(input->file));
    progress.finish();
    // The instance is stopped before the output is committed and before the summary reads the
    // meters.
    instance->stop();
    output.commit();

    printSummary(*instance, done, input->info.samplerate, channels, options.block);
    return 0;
}

} // namespace FenrowHost
