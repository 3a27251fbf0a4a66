// fenrow-host: loads a VST3 bundle exactly as a host does and
//   info BUNDLE                      lists the factory, classes, buses and parameters
//   render BUNDLE IN OUT [options]   processes a sound file through the plug-in
// Exit status: 0 done, 1 failed (bundle, file or parameter), 2 wrong usage.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editorcommand.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "pluginterfaces/base/ustring.h"

namespace
{

using namespace Steinberg;
using FenrowHost::PluginInstance;
using FenrowHost::PluginModule;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kDefaultBlock = 512;
constexpr int kMaxBlock = 1 << 20;
// The gain-reduction meter: 0..1 spans 0..22 dB.
constexpr Vst::ParamID kGainReductionMeter = 5;
constexpr double kGainReductionRangeDb = 22.0;
// Files longer than this many seconds show a progress line.
constexpr double kProgressAfterSeconds = 10.0;

const char* const kUsage =
    "usage: fenrow-host info BUNDLE\n"
    "       fenrow-host render BUNDLE IN OUT [--set NAME=TEXT]... [--sidechain FILE] [--block N]\n"
    "       fenrow-host editor BUNDLE --png OUT.png [--zoom F] [--play IN.wav]\n"
    "\n"
    "  info     the factory, its classes, the processor's buses and the parameters\n"
    "  render   processes IN (mono or stereo, any rate) into OUT (.wav, .aiff, .flac)\n"
    "           --set NAME=TEXT   a parameter by title and display text, e.g. Input=+6,\n"
    "                             Mode=FAST, Detector=Sidechain; applies from the start\n"
    "           --sidechain FILE  the detector's sidechain input (IN's sample rate)\n"
    "           --block N         block size in samples (default 512)\n"
    "  editor   opens the plug-in's editor in an X11 window (needs an X display: xvfb-run\n"
    "           on a headless machine) and saves a picture of it to OUT.png\n"
    "           --zoom F          the host's content scale factor (0.25 to 4)\n"
    "           --play IN.wav     plays IN in a loop on an audio thread meanwhile\n";

class Failure
{
public:
    Failure(int code, std::string text) : exitCode(code), message(std::move(text)) {}
    int exitCode;
    std::string message;
};

[[noreturn]] void fail(const std::string& message)
{
    throw Failure(kExitFailure, message);
}
[[noreturn]] void usageError(const std::string& message)
{
    throw Failure(kExitUsage, message);
}

// A libsndfile handle, closed with the object.
struct SoundFile
{
    SNDFILE* file = nullptr;
    SF_INFO info{};

    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() { close(); }
    void close()
    {
        if (file != nullptr)
            sf_close(file);
        file = nullptr;
    }
};

std::unique_ptr<SoundFile> openForReading(const std::string& path, const char* role)
{
    auto sound = std::make_unique<SoundFile>();
    sound->file = sf_open(path.c_str(), SFM_READ, &sound->info);
    if (sound->file == nullptr)
        fail(std::string("cannot read ") + role + " file " + path + ": " + sf_strerror(nullptr));
    if (sound->info.channels < 1 || sound->info.channels > 2)
        fail(std::string(role) + " file " + path + " has " + std::to_string(sound->info.channels) +
             " channels; only mono and stereo are processed");
    if (sound->info.samplerate <= 0)
        fail(std::string(role) + " file " + path + " has no sample rate");
    return sound;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

int outputFormatFor(const std::string& path)
{
    if (endsWith(path, ".wav"))
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (endsWith(path, ".aif") || endsWith(path, ".aiff"))
        return SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    if (endsWith(path, ".flac"))
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    usageError("unknown output format for " + path + " (use .wav, .aiff or .flac)");
}

std::unique_ptr<PluginModule> loadModule(const std::string& bundle)
{
    std::string error;
    auto module = PluginModule::load(bundle, error);
    if (!module)
        fail("cannot load the plug-in: " + error);
    return module;
}

std::unique_ptr<PluginInstance> createInstance(PluginModule& module)
{
    std::string error;
    auto instance = PluginInstance::create(module, error);
    if (!instance)
        fail("cannot create the plug-in: " + error);
    return instance;
}

std::string text16(const char16* text, size_t units)
{
    std::string out;
    for (size_t i = 0; i < units && text[i] != 0; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

std::string classIdText(const TUID cid)
{
    char text[64] = {};
    FUID::fromTUID(cid).toString(text);
    return text;
}

std::string flagNames(int32 flags)
{
    std::string names;
    auto add = [&](int32 bit, const char* name)
    {
        if ((flags & bit) != 0)
            names += (names.empty() ? "" : "|") + std::string(name);
    };
    add(Vst::ParameterInfo::kCanAutomate, "automatable");
    add(Vst::ParameterInfo::kIsReadOnly, "read-only");
    add(Vst::ParameterInfo::kIsWrapAround, "wrap-around");
    add(Vst::ParameterInfo::kIsList, "list");
    add(Vst::ParameterInfo::kIsProgramChange, "program-change");
    add(Vst::ParameterInfo::kIsBypass, "bypass");
    return names.empty() ? "none" : names;
}

// ---- info -----------------------------------------------------------------

void printBuses(Vst::IComponent& component, Vst::BusDirection direction, const char* label)
{
    const int32 count = component.getBusCount(Vst::kAudio, direction);
    for (int32 i = 0; i < count; ++i)
    {
        Vst::BusInfo bus{};
        if (component.getBusInfo(Vst::kAudio, direction, i, bus) != kResultOk)
            continue;
        std::printf("  audio %s %d: \"%s\", %s, %d channel%s%s\n", label, i,
                    text16(bus.name, 128).c_str(), bus.busType == Vst::kMain ? "main" : "aux",
                    bus.channelCount, bus.channelCount == 1 ? "" : "s",
                    (bus.flags & Vst::BusInfo::kDefaultActive) != 0 ? ", active by default" : "");
    }
}

int runInfo(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        usageError("info takes exactly one argument, the bundle");
    auto module = loadModule(args[0]);
    IPluginFactory* factory = module->factory();

    std::printf("module: %s\n", module->modulePath().c_str());
    PFactoryInfo info;
    if (factory->getFactoryInfo(&info) == kResultOk)
        std::printf("factory: vendor \"%s\", url \"%s\", e-mail \"%s\", flags 0x%x\n", info.vendor,
                    info.url, info.email, static_cast<unsigned>(info.flags));

    FUnknownPtr<IPluginFactory2> factory2(factory);
    std::printf("classes: %d\n", factory->countClasses());
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo2 classInfo;
        if (factory2 && factory2->getClassInfo2(i, &classInfo) == kResultOk)
            std::printf(
                "  %d: \"%s\" [%s] sub-categories \"%s\", version %s, %s, flags %u, id %s\n", i,
                classInfo.name, classInfo.category, classInfo.subCategories, classInfo.version,
                classInfo.sdkVersion, classInfo.classFlags, classIdText(classInfo.cid).c_str());
        else if (PClassInfo basic; factory->getClassInfo(i, &basic) == kResultOk)
            std::printf("  %d: \"%s\" [%s] id %s\n", i, basic.name, basic.category,
                        classIdText(basic.cid).c_str());
    }

    auto instance = createInstance(*module);
    std::printf("processor buses:\n");
    printBuses(*instance->component(), Vst::kInput, "in");
    printBuses(*instance->component(), Vst::kOutput, "out");

    const auto parameters = instance->parameters();
    std::printf("parameters: %zu\n", parameters.size());
    for (const auto& parameter : parameters)
    {
        std::printf("  id %u \"%s\": steps %d, default %s (%.4g), %s\n", parameter.id,
                    PluginInstance::parameterTitle(parameter).c_str(), parameter.stepCount,
                    instance->displayString(parameter.id, parameter.defaultNormalizedValue).c_str(),
                    parameter.defaultNormalizedValue, flagNames(parameter.flags).c_str());
        if (parameter.stepCount > 0 && (parameter.flags & Vst::ParameterInfo::kIsList) != 0)
        {
            std::string values;
            for (int32 step = 0; step <= parameter.stepCount; ++step)
                values += (step == 0 ? "" : ", ") +
                          instance->displayString(parameter.id,
                                                  static_cast<double>(step) / parameter.stepCount);
            std::printf("      values: %s\n", values.c_str());
        }
        else
        {
            std::printf("      range: %s .. %s\n",
                        instance->displayString(parameter.id, 0.0).c_str(),
                        instance->displayString(parameter.id, 1.0).c_str());
        }
    }
    return 0;
}

// ---- render ---------------------------------------------------------------

struct RenderOptions
{
    std::string bundle;
    std::string input;
    std::string output;
    std::string sidechain;
    std::vector<std::pair<std::string, std::string>> settings;
    int block = kDefaultBlock;
};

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

void addSetting(RenderOptions& options, const std::string& assignment)
{
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        usageError("--set needs NAME=TEXT, not \"" + assignment + "\"");
    options.settings.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
}

RenderOptions parseRenderOptions(const std::vector<std::string>& args)
{
    RenderOptions options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        auto value = [&](const char* option) -> std::string
        {
            if (i + 1 >= args.size())
                usageError(std::string(option) + " needs a value");
            return args[++i];
        };
        if (arg == "--set")
            addSetting(options, value("--set"));
        else if (arg.rfind("--set=", 0) == 0)
            addSetting(options, arg.substr(6));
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

// Each setting's parameter and value, checked before any audio is touched.
std::vector<std::pair<Vst::ParamID, Vst::ParamValue>>
resolveSettings(const PluginInstance& instance, const RenderOptions& options)
{
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> values;
    for (const auto& [name, text] : options.settings)
    {
        const auto parameter = instance.findParameter(name);
        if (!parameter)
        {
            std::string known;
            for (const auto& info : instance.parameters())
                if ((info.flags & Vst::ParameterInfo::kIsReadOnly) == 0)
                    known += (known.empty() ? "" : ", ") + PluginInstance::parameterTitle(info);
            fail("unknown parameter \"" + name + "\" (settable: " + known + ")");
        }
        if ((parameter->flags & Vst::ParameterInfo::kIsReadOnly) != 0)
            fail("parameter \"" + name + "\" is read-only");
        const auto value = instance.valueFromText(*parameter, text);
        if (!value)
            fail("parameter \"" + name + "\" cannot take the value \"" + text + "\"");
        values.emplace_back(parameter->id, *value);
    }
    return values;
}

// The output goes to a scratch file next to OUT and replaces OUT only when
// complete, so a failed render leaves nothing behind.
// The scratch file of the render in progress, for the interrupt handler.
char interruptedScratch[4096] = {};

extern "C" void removeScratchAndExit(int signalNumber)
{
    if (interruptedScratch[0] != '\0')
        unlink(interruptedScratch);
    _exit(128 + signalNumber);
}

class PendingOutput
{
public:
    PendingOutput(const std::string& target, int channels, int sampleRate) : finalPath(target)
    {
        scratchPath = target + ".fenrow-host-" + std::to_string(getpid()) + ".part";
        sound.info.channels = channels;
        sound.info.samplerate = sampleRate;
        sound.info.format = outputFormatFor(target);
        // Interrupted (Ctrl-C, kill), the render leaves nothing behind either.
        // The handlers are in place before the file exists, so no interrupt
        // can come between its creation and its clean-up.
        if (scratchPath.size() < sizeof(interruptedScratch))
        {
            std::memcpy(interruptedScratch, scratchPath.c_str(), scratchPath.size() + 1);
            std::signal(SIGINT, removeScratchAndExit);
            std::signal(SIGTERM, removeScratchAndExit);
            std::signal(SIGHUP, removeScratchAndExit);
        }
        sound.file = sf_open(scratchPath.c_str(), SFM_WRITE, &sound.info);
        if (sound.file == nullptr)
        {
            restoreSignals();
            fail("cannot write " + target + ": " + sf_strerror(nullptr));
        }
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput()
    {
        restoreSignals();
        if (!committed)
        {
            sound.close();
            std::remove(scratchPath.c_str());
        }
    }

    void write(const float* interleaved, sf_count_t frames)
    {
        if (sf_writef_float(sound.file, interleaved, frames) != frames)
            fail("cannot write " + finalPath + ": " + sf_strerror(sound.file));
    }

    void commit()
    {
        sound.close();
        if (std::rename(scratchPath.c_str(), finalPath.c_str()) != 0)
            fail("cannot write " + finalPath + ": " + std::strerror(errno));
        committed = true;
    }

private:
    static void restoreSignals()
    {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        interruptedScratch[0] = '\0';
    }

    std::string finalPath;
    std::string scratchPath;
    SoundFile sound;
    bool committed = false;
};

class Progress
{
public:
    explicit Progress(sf_count_t total, double seconds)
        : totalFrames(total), shown(seconds > kProgressAfterSeconds)
    {
    }
    void update(sf_count_t done)
    {
        if (!shown || totalFrames <= 0)
            return;
        const int percent = static_cast<int>(done * 100 / totalFrames);
        if (percent / 5 != lastPercent / 5)
        {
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

void deinterleave(const std::vector<float>& interleaved, int channels, sf_count_t frames,
                  std::vector<std::vector<float>>& planar)
{
    for (int c = 0; c < channels; ++c)
        for (sf_count_t i = 0; i < frames; ++i)
            planar[c][i] = interleaved[i * channels + c];
}

void printMeters(const PluginInstance& instance)
{
    std::printf("meters (last values):\n");
    for (const auto& parameter : instance.parameters())
    {
        if ((parameter.flags & Vst::ParameterInfo::kIsReadOnly) == 0)
            continue;
        const double value = instance.controller()->getParamNormalized(parameter.id);
        std::printf("  %-16s %s\n", PluginInstance::parameterTitle(parameter).c_str(),
                    instance.displayString(parameter.id, value).c_str());
    }
    const auto& peaks = instance.peakOutputValues();
    const auto peak = peaks.find(kGainReductionMeter);
    const double reductionDb = peak == peaks.end() ? 0.0 : peak->second * kGainReductionRangeDb;
    std::printf("largest gain reduction: %.1f dB\n", reductionDb);
}

int runRender(const std::vector<std::string>& args)
{
    const RenderOptions options = parseRenderOptions(args);
    outputFormatFor(options.output);

    auto module = loadModule(options.bundle);
    auto input = openForReading(options.input, "input");
    std::unique_ptr<SoundFile> sidechain;
    if (!options.sidechain.empty())
    {
        sidechain = openForReading(options.sidechain, "sidechain");
        if (sidechain->info.samplerate != input->info.samplerate)
            fail("the sidechain file runs at " + std::to_string(sidechain->info.samplerate) +
                 " Hz, the input at " + std::to_string(input->info.samplerate) +
                 " Hz; both must have the same sample rate");
    }

    auto instance = createInstance(*module);
    const auto settings = resolveSettings(*instance, options);

    const int channels = input->info.channels;
    const int sidechainChannels = sidechain ? sidechain->info.channels : 0;
    std::string error;
    if (!instance->prepare(input->info.samplerate, options.block, channels, channels,
                           sidechainChannels, error))
        fail(error);
    // As automation at the start of the song: the controller shows the
    // values and the first block carries them to the processor.
    for (const auto& [id, value] : settings)
        instance->setParameter(id, value);

    PendingOutput output(options.output, channels, input->info.samplerate);
    const size_t block = static_cast<size_t>(options.block);
    std::vector<float> interleaved(block * channels);
    std::vector<float> sidechainInterleaved(block * std::max(sidechainChannels, 1));
    std::vector<std::vector<float>> in(channels, std::vector<float>(block));
    std::vector<std::vector<float>> out(channels, std::vector<float>(block));
    std::vector<std::vector<float>> sc(sidechainChannels, std::vector<float>(block));
    std::vector<float*> inPointers, outPointers, scPointers;
    for (auto& channel : in)
        inPointers.push_back(channel.data());
    for (auto& channel : out)
        outPointers.push_back(channel.data());
    for (auto& channel : sc)
        scPointers.push_back(channel.data());

    Progress progress(input->info.frames,
                      static_cast<double>(input->info.frames) / input->info.samplerate);
    sf_count_t done = 0;
    for (;;)
    {
        const sf_count_t frames = sf_readf_float(input->file, interleaved.data(), options.block);
        if (frames <= 0)
            break;
        deinterleave(interleaved, channels, frames, in);
        if (sidechain)
        {
            // A shorter sidechain goes on as silence.
            sf_count_t got = sf_readf_float(sidechain->file, sidechainInterleaved.data(), frames);
            got = std::max<sf_count_t>(got, 0);
            std::fill(sidechainInterleaved.begin() + got * sidechainChannels,
                      sidechainInterleaved.begin() + frames * sidechainChannels, 0.0f);
            deinterleave(sidechainInterleaved, sidechainChannels, frames, sc);
        }
        if (!instance->process(inPointers.data(), outPointers.data(),
                               sidechain ? scPointers.data() : nullptr, static_cast<int32>(frames)))
            fail("the plug-in failed to process a block");
        for (int c = 0; c < channels; ++c)
            for (sf_count_t i = 0; i < frames; ++i)
                interleaved[i * channels + c] = out[c][i];
        output.write(interleaved.data(), frames);
        done += frames;
        progress.update(done);
    }
    if (sf_error(input->file) != SF_ERR_NO_ERROR)
        fail("cannot read input file " + options.input + ": " + sf_strerror(input->file));
    progress.finish();
    instance->stop();
    output.commit();

    std::printf("rendered %lld frames at %d Hz, %d channel%s, block %d\n",
                static_cast<long long>(done), input->info.samplerate, channels,
                channels == 1 ? "" : "s", options.block);
    printMeters(*instance);
    return 0;
}

using Command = std::function<int(const std::vector<std::string>&)>;

// The subcommands. The editor ("editor BUNDLE --png OUT.png ...") joins here
// once the plug-in has one.
const std::map<std::string, Command>& commands()
{
    static const std::map<std::string, Command> table = {
        {"info", runInfo},
        {"render", runRender},
        {"editor", FenrowHost::runEditorCommand},
    };
    return table;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? kExitUsage : 0;
    }
    const auto command = commands().find(argv[1]);
    if (command == commands().end())
    {
        std::fprintf(stderr, "fenrow-host: unknown command \"%s\"\n\n%s", argv[1], kUsage);
        return kExitUsage;
    }
    try
    {
        return command->second(std::vector<std::string>(argv + 2, argv + argc));
    }
    catch (const Failure& failure)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "fenrow-host: %s\n", failure.message.c_str());
        if (failure.exitCode == kExitUsage)
            std::fprintf(stderr, "\n%s", kUsage);
        return failure.exitCode;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "fenrow-host: %s\n", error.what());
        return kExitFailure;
    }
}
