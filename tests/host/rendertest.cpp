// fenrow-host render against the compressor engine driven directly, and the
// tool's settings forms and error exits.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compressorengine.h"
#include "soundfiles.h"

namespace
{

using Karsel::CompSettings;

// Result of one tool run. exitCode stays -1 when the pipe cannot be opened or when the tool did
// not exit normally, for example when a signal ended it.
struct HostRun
{
    int exitCode = -1;
    std::string out;    // standard output
    std::string err;    // standard error
    // Standard output followed by standard error, not interleaved in the order they were written.
    // It is used to search both streams at once and to show everything when a check fails.
    std::string output; // both
};

// Wraps an argument in single quotes so the shell passes spaces and most special characters
// through unchanged.
std::string quoted(const std::string& arg)
{
    return "'" + arg + "'";
}

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty string, and the
// tests rely on that as the value of a missing file.
std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs the tool in `folder` (the current one when empty).
HostRun runHost(const std::vector<std::string>& args, const std::string& folder = {})
{
    // Only standard output comes through the pipe; standard error goes to this file. The process
    // id in the name keeps test processes running in parallel from overwriting each other's
    // capture.
    const std::string errors =
        testing::TempDir() + "fenrow-render-" + std::to_string(getpid()) + "-stderr.txt";
    // The cd runs in the same shell as the tool, so only the tool's working folder changes, never
    // this process's.
    std::string command = folder.empty() ? "" : "cd " + quoted(folder) + " && ";
    command += quoted(FENROW_HOST);
    for (const auto& arg : args)
        command += " " + quoted(arg);
    command += " 2>" + quoted(errors);
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.out.append(buffer, got);
    // pclose waits for the tool to finish and returns its wait status. The status is decoded only
    // after all output has been read, so a tool filling the pipe cannot block forever.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = fileBytes(errors);
    run.output = run.out + run.err;
    std::remove(errors.c_str());
    return run;
}

// Uses stat, which follows symbolic links, so a link whose target is missing counts as absent.
bool fileExists(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0;
}

// Uses lstat, which looks at the link itself rather than its target, so this tells a link apart
// from the file it points to.
bool isSymlink(const std::string& path)
{
    struct stat info
    {
    };
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Overlapping matches count too, because each search resumes one past the last hit: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Bursts of a tone at changing levels over a little noise: something for
// the compressor to grab and release.
Channels makeSignal(int channelCount, size_t frames, int sampleRate, unsigned seed)
{
    // Every channel has the same length, frames.
    Channels channels(static_cast<size_t>(channelCount), std::vector<float>(frames));
    unsigned state = seed;
    for (size_t i = 0; i < frames; ++i)
    {
        // Linear congruential step. Unsigned arithmetic wraps modulo 2^32, so the seed fixes the
        // whole sequence and reruns write identical files.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1). Shifted and scaled, this becomes
        // noise within ±0.01, and every channel of a frame gets the same value.
        const float noise = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.02f;
        const double t = static_cast<double>(i) / sampleRate;
        // In every 0.4 s period the tone is loud (0.9) for the first 0.2 s and quiet (0.05) for
        // the rest, so the compressor has to both attack and release.
        const double burst = std::fmod(t, 0.4) < 0.2 ? 0.9 : 0.05;
        for (int c = 0; c < channelCount; ++c)
            channels[c][i] =
                static_cast<float>(burst * std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * t)) + noise;
    }
    return channels;
}

// The expected rendered audio, together with the largest gain reduction reported over all blocks.
struct Reference
{
    Channels output;
    float largestReductionDb = 0.0f;
};

// The engine as the processor drives it: prepared for the rate and block
// size, reset on activation, the settings before the first block, then one
// processBlock per block; a mono bus feeds both channels and takes their mean.
Reference renderDirectly(const Channels& in, const Channels* sidechain, int sampleRate, int block,
                         const CompSettings& settings)
{
    Karsel::CompressorEngine engine;
    engine.prepare(sampleRate, block);
    engine.reset();
    engine.setSettings(settings);
    const size_t frames = in[0].size();
    const float* inL = in[0].data();
    // A mono file feeds the same samples to both engine inputs.
    const float* inR = in.size() > 1 ? in[1].data() : in[0].data();
    std::vector<float> sc;
    if (sidechain != nullptr)
    {
        // Only the first channel of the sidechain is used, and the same pointer is passed as both
        // sidechain inputs below.
        sc = (*sidechain)[0];
        sc.resize(frames, 0.0f); // a shorter sidechain goes on as silence
    }
    std::vector<float> outL(frames), outR(frames);
    Reference reference;
    // The input is cut into blocks of `block` frames, with a shorter last block. For example,
    // 30001 frames in blocks of 256 give 117 full blocks (29952 frames) and a last block of 49.
    for (size_t offset = 0; offset < frames; offset += static_cast<size_t>(block))
    {
        const auto n = static_cast<std::int32_t>(std::min<size_t>(block, frames - offset));
        const float* scData = sidechain != nullptr ? sc.data() + offset : nullptr;
        engine.processBlock(inL + offset, inR + offset, outL.data() + offset, outR.data() + offset,
                            n, scData, scData);
        // blockGainReductionDb is read after each block, so the result is the peak of the
        // per-block values, not a peak over individual samples.
        reference.largestReductionDb =
            std::max(reference.largestReductionDb, engine.blockGainReductionDb);
    }
    if (in.size() == 1)
    {
        // Computed in float with this exact expression, because the test compares the tool's mono
        // output bit for bit.
        for (size_t i = 0; i < frames; ++i)
            outL[i] = (outL[i] + outR[i]) * 0.5f;
        reference.output = {outL};
    }
    else
        reference.output = {outL, outR};
    // The meter's display text stands for at most 22 dB, so the reference is capped at what the
    // tool can print.
    reference.largestReductionDb = std::min(reference.largestReductionDb, 22.0f);
    return reference;
}

// The tool shows the gain-reduction meter's display text, a value v that
// stands for 22 v dB.
double printedReductionDb(const std::string& output)
{
    const std::string key = "largest gain reduction, in the plug-in's own display text: ";
    const size_t at = output.find(key);
    // Returns -1 when the line is missing, which fails the comparison because the reference is
    // never negative. atof reads the number right after the key: a display text of 0.5000 gives 11
    // dB.
    return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + key.size()) * 22.0;
}

class RenderTest : public testing::Test
{
protected:
    std::string dir = testing::TempDir();
    // File names carry this process's id so that concurrent runs do not share files. Each test
    // reuses the same names and removes its files itself.
    std::string path(const std::string& name) const
    {
        return dir + "fenrow-render-" + std::to_string(getpid()) + "-" + name;
    }
};

TEST_F(RenderTest, OutputEqualsTheEngineDrivenDirectly)
{
    // One render. The tool's output must match renderDirectly fed the same input, sidechain, block
    // size and expected settings.
    struct Case
    {
        const char* what;
        int channels;
        int sampleRate;
        size_t frames;
        // When 0, no --block option is passed and the reference uses 512.
        int block;                     // 0: the tool's default
        std::vector<std::string> sets; // extra arguments
        // The settings the engine must receive once the tool has applied this case's arguments. If
        // the tool applies them differently, the mismatch shows up as differing samples.
        CompSettings expected;
        bool withSidechain;
        // Whether a progress line reading 100% must appear. Only the 88000-frame case, 11 s at
        // 8000 Hz, expects it.
        bool longFile;
    };
    const Case cases[] = {
        {"stereo, block 256, --set and --set= forms",
         2,
         44100,
         30001,
         256,
         {"--set", "Input=+12", "--set=Mode=FAST"},
         {42, 30, 0, 0},
         false,
         false},
        {"mono, display text and parsed values",
         1,
         48000,
         24000,
         0,
         {"--set", "Input=+6 dB", "--set", "Output=-3.4", "--set", "Mode=SLOW"},
         {36, 27, 2, 0},
         false,
         false},
        {"stereo with a shorter mono sidechain",
         2,
         44100,
         20000,
         100,
         {"--set", "Detector=Sidechain", "--set", "Input=+3"},
         {33, 30, 1, 1},
         true,
         false},
        {"a long file with the defaults", 1, 8000, 8000 * 11, 0, {}, {30, 30, 1, 0}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string in = path("in.wav");
        const std::string out = path("out.wav");
        const std::string scPath = path("sc.wav");
        // The same seed for every case, so only the channel count, rate and length change the
        // signal.
        const Channels input = makeSignal(c.channels, c.frames, c.sampleRate, 7);
        ASSERT_TRUE(writeWav(in, input, c.sampleRate));
        std::vector<std::string> args = {"render", FENROW_BUNDLE, in, out};
        args.insert(args.end(), c.sets.begin(), c.sets.end());
        Channels sidechain;
        if (c.withSidechain)
        {
            // The sidechain is half as long as the input, 10000 frames against 20000, so the
            // second half of the render runs with a silent sidechain.
            sidechain = makeSignal(1, c.frames / 2, c.sampleRate, 99);
            ASSERT_TRUE(writeWav(scPath, sidechain, c.sampleRate));
            args.insert(args.end(), {"--sidechain", scPath});
        }
        // The tool reports "block 512" when no --block is given, as the next test shows. The
        // reference must split the audio the same way for the samples to match.
        const int block = c.block > 0 ? c.block : 512;
        if (c.block > 0)
            args.insert(args.end(), {"--block", std::to_string(c.block)});

        const HostRun run = runHost(args);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        Channels rendered;
        int rate = 0;
        ASSERT_TRUE(readWav(out, rendered, rate));
        EXPECT_EQ(rate, c.sampleRate);
        // The sidechain is passed only when the case wrote one, matching the --sidechain option
        // given to the tool.
        const Reference reference = renderDirectly(input, c.withSidechain ? &sidechain : nullptr,
                                                   c.sampleRate, block, c.expected);
        // A mono input must come back as one channel, because the reference averages it down to
        // one.
        ASSERT_EQ(rendered.size(), reference.output.size());
        for (size_t ch = 0; ch < rendered.size(); ++ch)
        {
            ASSERT_EQ(rendered[ch].size(), c.frames);
            size_t firstDifference = c.frames;
            // Stops at the first mismatch so a failure names its frame. Samples must be exactly
            // equal, with no tolerance.
            for (size_t i = 0; i < c.frames && firstDifference == c.frames; ++i)
                if (rendered[ch][i] != reference.output[ch][i])
                    firstDifference = i;
            EXPECT_EQ(firstDifference, c.frames) << "channel " << ch;
        }
        // Shown with four decimals: within 0.00005 of 22 dB.
        EXPECT_NEAR(printedReductionDb(run.out), reference.largestReductionDb, 0.0012)
            << run.output;
        // The meter lines are printed under the parameter's own title.
        EXPECT_NE(run.output.find("Gain Reduction"), std::string::npos) << run.output;
        // The progress line must appear for the long file and must not appear for the short ones.
        EXPECT_EQ(run.output.find("rendering: 100%") != std::string::npos, c.longFile)
            << run.output;
        // Files are removed after each case so the next one starts without them. Removing scPath
        // when it was never written does nothing.
        std::remove(in.c_str());
        std::remove(out.c_str());
        std::remove(scPath.c_str());
    }
}

TEST_F(RenderTest, RefusesBadRequestsAndLeavesNoOutput)
{
    const std::string in = path("in.wav");
    const std::string in96k = path("in96k.wav");
    const std::string threeChannels = path("three.wav");
    // A stereo file, a 96 kHz file whose rate differs from it, and a three-channel file, each
    // refused for a different reason below.
    ASSERT_TRUE(writeWav(in, makeSignal(2, 4410, 44100, 1), 44100));
    ASSERT_TRUE(writeWav(in96k, makeSignal(1, 9600, 96000, 2), 96000));
    ASSERT_TRUE(writeWav(threeChannels, makeSignal(3, 1000, 44100, 3), 44100));
    const std::string out = path("out.wav");
    const std::string bundle = FENROW_BUNDLE;

    // One refused command line, with the exit status and a piece of the message that must appear
    // on standard error.
    struct Case
    {
        std::vector<std::string> args;
        // Below, 1 marks failures while loading, reading, writing or setting values, and 2 marks
        // malformed command lines.
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"render", "/nonexistent/Missing.vst3", in, out}, 1, "cannot load the plug-in"},
        {{"render", bundle, threeChannels, out}, 1, "only mono and stereo"},
        {{"render", bundle, in, out, "--set", "Threshold=-10"},
         1,
         "unknown parameter \"Threshold\" (settable: Input, Output, Mode, Detector)"},
        {{"render", bundle, in, out, "--set", "Input="}, 1, "cannot take the value \"\""},
        {{"render", bundle, in, out, "--set", "Gain Reduction=0.5"}, 1, "read-only"},
        {{"render", bundle, in, out, "--sidechain", in96k}, 1, "same sample rate"},
        {{"render", bundle, in, out, "--sidechain", path("missing-sc.wav")},
         1,
         "cannot read " + path("missing-sc.wav") + ": no such file"},
        {{"render", bundle, in, path("no-such-folder/out.wav")},
         1,
         "cannot write " + path("no-such-folder/out.wav") + ": no such folder"},
        {{"render", bundle, in, out, "--set", "Input"}, 2, "NAME=TEXT"},
        {{"render", bundle, in, out, "--block", "0"}, 2, "--block"},
        {{"render", bundle, in, out, "--block", "64x"}, 2, "--block"},
        {{"render", bundle, in, out, "--fast"}, 2, "unknown option"},
        {{"render", bundle, in}, 2, "render needs"},
        {{"render", bundle, in, path("out.xyz")}, 2, "unknown output format"},
        {{"info"}, 2, "info takes"},
        {{"paint", bundle}, 2, "unknown command"},
    };
    for (const Case& c : cases)
    {
        std::string joined;
        for (const auto& arg : c.args)
            joined += arg + " ";
        SCOPED_TRACE(joined);
        const HostRun run = runHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // Only standard error is searched, so each message must go there and not to standard
        // output.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.output;
        // out does not exist before this loop, so any file found here was created by a refused
        // run.
        EXPECT_FALSE(fileExists(out));
        EXPECT_FALSE(fileExists(path("out.xyz")));
    }

    // A failed render leaves an existing output untouched.
    std::ofstream(out) << "earlier result";
    // An invalid list value for Mode, refused with status 1, now with a real file already at the
    // output path.
    const HostRun run = runHost({"render", bundle, in, out, "--set", "Mode=fastest"});
    EXPECT_EQ(run.exitCode, 1);
    std::ifstream kept(out);
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // Compared exactly, so truncating the file or adding a single byte fails as well.
    EXPECT_EQ(content, "earlier result");

    // Removing a file that was never created does nothing.
    for (const auto& file : {in, in96k, threeChannels, out})
        std::remove(file.c_str());
}

// What a user of a command-line audio tool expects, case by case: every run
// keeps its input, says what happened and exits with the right status.
TEST_F(RenderTest, BehavesAsACommandLineAudioTool)
{
    // How the output path relates to the input.
    enum class Output
    {
        // A path with nothing at it yet.
        NewFile,
        // The output argument is the input path itself.
        TheInput,
        // A symbolic link to the input, created at the output path before the run.
        SymlinkToInput,
        // A second name for the input file, created at the output path before the run.
        HardLinkToInput,
        // The output argument is the sidechain file.
        TheSidechain,
        // A symbolic link to a separate file holding earlier content. On success the audio must be
        // written through to that file.
        SymlinkToAnotherFile,
    };
    enum class Input
    {
        Stereo,
        Mono,
        // A two-channel file with a single frame.
        OneFrame,
        // No file at the input path.
        Missing,
        // A line of text at the input path instead of audio.
        NotAudio,
    };
    // How the plug-in is named: by its full path, or by a bare name in the
    // folder the tool runs in.
    enum class Plugin
    {
        Path,
        // Only the bundle's file name, with the tool run from the bundle's folder.
        BareBundleName,
        // Only the shared library's name, with the tool run from the bundle's
        // Contents/x86_64-linux folder.
        BareModuleName,
    };
    struct Case
    {
        const char* what;
        Input input;
        Output output;
        Plugin plugin;
        std::vector<std::string> options; // "{sc}": a sidechain file
        int exitCode;
        std::vector<std::string> shown;  // each once on standard output
        std::vector<std::string> told;   // each once on standard error; {in}, {out}, {sc}: paths
        std::vector<std::string> absent; // in neither
    };
    // The empty list, for fields a case does not check.
    const std::vector<std::string> none;
    const Case cases[] = {
        {"the input as output",
         Input::Stereo,
         Output::TheInput,
         Plugin::Path,
         none,
         1,
         none,
         {"the output {in} is the same file as the input {in}; nothing was written\n"},
         {"rendered", "Try"}},
        {"a symbolic link to the input as output",
         Input::Stereo,
         Output::SymlinkToInput,
         Plugin::Path,
         none,
         1,
         none,
         {"the output {out} is the same file as the input {in}; nothing was written\n"},
         {"rendered"}},
        {"a hard link to the input as output",
         Input::Mono,
         Output::HardLinkToInput,
         Plugin::Path,
         none,
         1,
         none,
         {"the output {out} is the same file as the input {in}; nothing was written\n"},
         {"rendered"}},
        {"the sidechain file as output",
         Input::Stereo,
         Output::TheSidechain,
         Plugin::Path,
         {"--sidechain", "{sc}"},
         1,
         none,
         {"the output {sc} is the same file as the sidechain input {sc}; nothing was written\n"},
         {"rendered"}},
        {"a symbolic link to another file as output is written through",
         Input::Stereo,
         Output::SymlinkToAnotherFile,
         Plugin::Path,
         none,
         0,
         {"rendered 11025 frames at 44100 Hz, 2 channels, block 512\n"},
         none,
         none},
        {"values beyond the range and between steps: clamped and rounded, with warnings",
         Input::Stereo,
         Output::NewFile,
         Plugin::Path,
         {"--set", "Input=+100", "--set", "Output=-3.5", "--set", "Input=6.5"},
         0,
         {"settings, as the plug-in took them:\n", "  Input: +30 dB\n", "  Output: -4 dB\n",
          "  Input: +6 dB\n"},
         {"fenrow-host: warning: Input: +30 dB (asked \"+100\")\n",
          "fenrow-host: warning: Output: -4 dB (asked \"-3.5\")\n",
          "fenrow-host: warning: Input: +6 dB (asked \"6.5\")\n"},
         none},
        {"values as the plug-in shows them, with or without unit: no warning",
         Input::Stereo,
         Output::NewFile,
         Plugin::Path,
         {"--set", "Input=+6", "--set", "Output=-3 dB", "--set", "Mode=SLOW"},
         0,
         {"  Input: +6 dB\n", "  Output: -3 dB\n", "  Mode: SLOW\n"},
         none,
         {"warning"}},
        {"list entries in any letter case, with a sidechain",
         Input::Stereo,
         Output::NewFile,
         Plugin::Path,
         {"--set", "Mode=fast", "--set", "Detector=sIDEchain", "--sidechain", "{sc}"},
         0,
         {"  Mode: FAST\n", "  Detector: Sidechain\n"},
         none,
         {"warning", "silent"}},
        {"a list entry the plug-in does not have",
         Input::Stereo,
         Output::NewFile,
         Plugin::Path,
         {"--set", "Mode=fastest"},
         1,
         none,
         {"parameter \"Mode\" cannot take the value \"fastest\" (FAST, NORMAL, SLOW)\n"},
         {"Try", "settings"}},
        {"text the plug-in cannot parse",
         Input::Stereo,
         Output::NewFile,
         Plugin::Path,
         {"--set", "Input=loud"},
         1,
         none,
         {"parameter \"Input\" cannot take the value \"loud\" (-30 dB .. +30 dB)\n"},
         {"Try"}},
        {"an unfed sidechain is told once",
         Input::Stereo,
         Output::NewFile,
         Plugin::Path,
         none,
         0,
         none,
         {"fenrow-host: the sidechain input is silent\n"},
         none},
        {"mono: the meters of the file's one channel",
         Input::Mono,
         Output::NewFile,
         Plugin::Path,
         none,
         0,
         {"rendered 11025 frames at 44100 Hz, 1 channel, block 512\n",
          "meters, last values in the plug-in's own display text:\n", "Input Meter L",
          "Gain Reduction", "Output Meter L",
          "largest gain reduction, in the plug-in's own display text: "},
         none,
         {"Meter R"}},
        {"stereo: the meters of both channels",
         Input::Stereo,
         Output::NewFile,
         Plugin::Path,
         none,
         0,
         {"Input Meter L", "Input Meter R", "Output Meter L", "Output Meter R"},
         none,
         none},
        {"one frame",
         Input::OneFrame,
         Output::NewFile,
         Plugin::Path,
         none,
         0,
         {"rendered 1 frame at 44100 Hz, 2 channels, block 512\n"},
         none,
         none},
        {"a bare bundle name in the current folder",
         Input::Stereo,
         Output::NewFile,
         Plugin::BareBundleName,
         none,
         0,
         {"rendered 11025 frames"},
         none,
         none},
        {"a bare module name in the current folder",
         Input::Mono,
         Output::NewFile,
         Plugin::BareModuleName,
         none,
         0,
         {"rendered 11025 frames"},
         none,
         none},
        {"a missing input",
         Input::Missing,
         Output::NewFile,
         Plugin::Path,
         none,
         1,
         none,
         {"fenrow-host: cannot read {in}: no such file\n"},
         {"System error", "Try"}},
        {"an input that is no sound file",
         Input::NotAudio,
         Output::NewFile,
         Plugin::Path,
         none,
         1,
         none,
         {"fenrow-host: cannot read {in}: not a sound file"},
         {"Format not recognised"}},
        {"wrong usage: one line and a pointer to --help",
         Input::Stereo,
         Output::NewFile,
         Plugin::Path,
         {"--block", "0"},
         2,
         none,
         {"fenrow-host: --block needs", "Try 'fenrow-host --help' for more information.\n"},
         {"usage:"}},
    };

    const std::string bundle = FENROW_BUNDLE;
    const std::string bundleFolder = bundle.substr(0, bundle.find_last_of('/'));
    const std::string bundleName = bundle.substr(bundle.find_last_of('/') + 1);
    // Drops the last five characters, which for a name ending in .vst3 is that suffix, and adds
    // .so: X.vst3 becomes X.so.
    const std::string moduleName = bundleName.substr(0, bundleName.size() - 5) + ".so";
    constexpr int kRate = 44100;
    // 11025 frames at 44100 Hz is a quarter second. The expected "rendered 11025 frames" lines
    // depend on these values.
    constexpr size_t kFrames = 11025;

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string in = path("in.wav");
        const std::string out = path("out.wav");
        const std::string other = path("other.wav");
        const std::string sc = path("sc.wav");
        // Clears leftovers, links included, from an earlier case or run so they cannot change this
        // one.
        for (const auto& file : {in, out, other, sc})
            std::remove(file.c_str());

        // Stays 2 for every input except Mono. Missing and NotAudio never reach the channel check,
        // because those runs fail.
        int channels = 2;
        switch (c.input)
        {
        case Input::Stereo:
            ASSERT_TRUE(writeWav(in, makeSignal(2, kFrames, kRate, 3), kRate));
            break;
        case Input::Mono:
            channels = 1;
            ASSERT_TRUE(writeWav(in, makeSignal(1, kFrames, kRate, 4), kRate));
            break;
        case Input::OneFrame:
            ASSERT_TRUE(writeWav(in, makeSignal(2, 1, kRate, 5), kRate));
            break;
        case Input::Missing:
            break;
        case Input::NotAudio:
            std::ofstream(in) << "not a sound file\n";
            break;
        }
        // The sidechain file is written for every case, used or not, so its bytes can be checked
        // unchanged afterwards.
        ASSERT_TRUE(writeWav(sc, makeSignal(1, kFrames, kRate, 6), kRate));
        // A missing input reads as empty and must still read as empty afterwards.
        const std::string inputBytes = fileBytes(in);
        const std::string sidechainBytes = fileBytes(sc);

        std::string outArgument = out;
        // Differs from out only when out is a link to another file.
        std::string written = out; // where the audio lands
        // Relative links, as users make them: resolved from the link's folder.
        auto nameOf = [](const std::string& file)
        { return file.substr(file.find_last_of('/') + 1); };
        switch (c.output)
        {
        case Output::NewFile:
            break;
        case Output::TheInput:
            outArgument = in;
            break;
        case Output::TheSidechain:
            outArgument = sc;
            break;
        case Output::SymlinkToInput:
            // The link holds only the file name. Link and target share the temporary folder, so it
            // resolves to the input.
            ASSERT_EQ(symlink(nameOf(in).c_str(), out.c_str()), 0);
            break;
        case Output::HardLinkToInput:
            // The two paths differ as strings but name one file, so spotting this case takes more
            // than comparing the arguments.
            ASSERT_EQ(link(in.c_str(), out.c_str()), 0);
            break;
        case Output::SymlinkToAnotherFile:
            // Earlier content that the tool must replace through the link on success and keep
            // unchanged on failure.
            std::ofstream(other) << "earlier result";
            ASSERT_EQ(symlink(nameOf(other).c_str(), out.c_str()), 0);
            written = other;
            break;
        }

        std::string plugin = bundle;
        std::string folder;
        if (c.plugin == Plugin::BareBundleName)
        {
            plugin = bundleName;
            folder = bundleFolder;
        }
        else if (c.plugin == Plugin::BareModuleName)
        {
            plugin = moduleName;
            folder = bundle + "/Contents/x86_64-linux";
        }
        std::vector<std::string> args = {"render", plugin, in, outArgument};
        for (const auto& option : c.options)
            args.push_back(option == "{sc}" ? sc : option);

        const HostRun run = runHost(args, folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        for (const auto& text : c.shown)
            EXPECT_EQ(occurrences(run.out, text), 1u) << text << "\n" << run.output;
        for (std::string text : c.told)
        {
            // Placeholders are replaced by the actual paths before counting. {out} differs from
            // {in} only where the case names both.
            for (const auto& [key, value] :
                 {std::pair{"{in}", in}, std::pair{"{out}", out}, std::pair{"{sc}", sc}})
                for (size_t at; (at = text.find(key)) != std::string::npos;)
                    text.replace(at, std::strlen(key), value);
            EXPECT_EQ(occurrences(run.err, text), 1u) << text << "\n" << run.output;
        }
        for (const auto& text : c.absent)
            EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;

        // No input is lost, and links stay links.
        EXPECT_EQ(fileBytes(in), inputBytes);
        EXPECT_EQ(fileBytes(sc), sidechainBytes);
        // Only the two symlink cases leave out as a link. A tool that replaces such a link with a
        // new file fails here.
        const bool outputIsSymlink =
            c.output == Output::SymlinkToInput || c.output == Output::SymlinkToAnotherFile;
        EXPECT_EQ(isSymlink(out), outputIsSymlink);
        if (c.exitCode == 0)
        {
            Channels rendered;
            int rate = 0;
            // Read from `written`, which is the link's target in the link-to-another-file case.
            ASSERT_TRUE(readWav(written, rendered, rate));
            EXPECT_EQ(rendered.size(), static_cast<size_t>(channels));
            // A one-frame input must give a one-frame output, not an empty or padded one.
            EXPECT_EQ(rendered[0].size(), c.input == Input::OneFrame ? 1u : kFrames);
        }
        else
        {
            // On failure, out exists only where the test put a link there beforehand: the two
            // symbolic link cases and the hard link. For TheInput and TheSidechain the out path is
            // never created.
            EXPECT_EQ(fileExists(out), c.output != Output::NewFile &&
                                           c.output != Output::TheInput &&
                                           c.output != Output::TheSidechain);
            // other exists only in the link-to-another-file case. Everywhere else, fileBytes gives
            // an empty string for the missing file.
            EXPECT_EQ(fileBytes(other),
                      c.output == Output::SymlinkToAnotherFile ? "earlier result" : "");
        }
        for (const auto& file : {in, out, other, sc})
            std::remove(file.c_str());
    }
}

TEST_F(RenderTest, AnInterruptedRenderLeavesNoOutput)
{
    const std::string in = path("long.wav");
    const std::string out = path("long-out.wav");
    // 60 s of stereo at 48000 Hz, 2,880,000 frames, so the render is still running when the signal
    // arrives.
    ASSERT_TRUE(writeWav(in, makeSignal(2, 48000 * 60, 48000, 5), 48000));
    // fork and execl rather than popen, so the test knows the tool's process id. That id names the
    // scratch file and is the target of the signal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        execl(FENROW_HOST, FENROW_HOST, "render", FENROW_BUNDLE, in.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child without running exit handlers or
        // flushing stdio buffers copied from the test process.
        _exit(127);
    }
    // Interrupt once the scratch output exists, i.e. while rendering.
    const std::string scratch = out + ".fenrow-host-" + std::to_string(child) + ".part";
    // Polls up to 2000 times at 5 ms intervals, about 10 s, for the scratch file to appear.
    for (int i = 0; i < 2000 && !fileExists(scratch); ++i)
        usleep(5000);
    EXPECT_TRUE(fileExists(scratch));
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The tool must catch SIGTERM and exit normally with status 128 + SIGTERM. Being killed by the
    // signal itself fails the WIFEXITED check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    // The scratch file must be removed, not moved into place as the output.
    EXPECT_FALSE(fileExists(scratch));
    EXPECT_FALSE(fileExists(out));
    // out is not removed, because it must not exist.
    std::remove(in.c_str());
}

TEST_F(RenderTest, InfoListsFactoryClassesBusesAndParameters)
{
    // Every expected text below is searched in both output streams together.
    const HostRun run = runHost({"info", FENROW_BUNDLE});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* expected :
         {"FENROW VST", "\"FenrowCompressor\" [Audio Module Class]", "Fx|Dynamics",
          "\"FenrowCompressorController\" [Component Controller Class]", "\"Stereo In\"",
          "\"Sidechain\"", "\"Stereo Out\"", "parameters: 9", "\"Input\"", "-30 dB .. +30 dB",
          "FAST, NORMAL, SLOW", "Main, Sidechain", "\"Gain Reduction\"", "read-only"})
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
}

} // namespace
