/*
 * Runs the editor command. It parses its own options, optionally reads a sound to loop, loads the
 * plug-in and applies the --set settings, then shows the editor in an X11 window through
 * EditorHost and saves a picture of it. Unlike render, errors come back as exit statuses from the
 * local failure and usage helpers rather than being thrown as Failure, and every message is
 * printed here. The order of steps matters: the sound is read before the plug-in loads, and audio
 * starts before the window opens so the meters can move during the wait. On the way out, the
 * window is closed and audio stopped before the view is released.
 */
#include "editorcommand.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "audiofiles.h"
#include "audiosession.h"
#include "clifailure.h"
#include "editorhost.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "settings.h"
#include "pluginterfaces/gui/iplugview.h"

namespace FenrowHost
{

namespace
{

using namespace Steinberg;

// How long the editor shows before its picture is taken; with audio, the
// meters have that long to move.
constexpr auto kShowTime = std::chrono::milliseconds(600);
// With --play the editor stays up 1.5 s instead of kShowTime's 0.6 s before its picture is taken.
constexpr auto kPlayTime = std::chrono::milliseconds(1500);

// Prints in main's format and answers the status, for a command that returns instead of throwing.
int failure(const std::string& message)
{
    std::fprintf(stderr, "fenrow-host: %s\n", message.c_str());
    return kExitFailure;
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "fenrow-host: %s\n%s", message.c_str(), kHelpPointer);
    return kExitUsage;
}

struct Options
{
    std::string bundle;
    std::string png;
    float zoom = 1.f;
    std::string play;
    SettingRequests settings;
};

// Options may come in any order, and --set may repeat; a repeated --png, --zoom or --play keeps
// the last value. The first non-option word is the bundle. A second such word is an error, and so
// is a missing bundle or a missing --png.
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error)
{
    Options options;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // A value option in the last position has nothing to take, so "--png" alone fails with
        // "--png needs a value".
        const bool hasValue = i + 1 < args.size();
        if (arg.rfind("--set=", 0) == 0)
            addSetting(options.settings, arg.substr(6));
        else if (arg == "--png" || arg == "--zoom" || arg == "--play" || arg == "--set")
        {
            if (!hasValue)
            {
                error = arg + " needs a value";
                return std::nullopt;
            }
            // Consumes the next argument, so a value that starts with '-' is taken as given and
            // not read as an option.
            const std::string& value = args[++i];
            if (arg == "--png")
                options.png = value;
            else if (arg == "--set")
                addSetting(options.settings, value);
            else if (arg == "--play")
                options.play = value;
            else
            {
                char* end = nullptr;
                const double zoom = std::strtod(value.c_str(), &end);
                // Rejects an empty or partly numeric text ("2x" leaves end on 'x'), infinities,
                // NaN and factors outside 0.25..4; "0.5" passes.
                if (end == value.c_str() || *end != '\0' || !std::isfinite(zoom) || zoom < 0.25 ||
                    zoom > 4.0)
                {
                    error = "--zoom needs a factor from 0.25 to 4, not \"" + value + "\"";
                    return std::nullopt;
                }
                options.zoom = static_cast<float>(zoom);
            }
        }
        else if (!arg.empty() && arg[0] == '-')
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        else if (options.bundle.empty())
            options.bundle = arg;
        else
        {
            error = "unexpected argument " + arg;
            return std::nullopt;
        }
    }
    if (options.bundle.empty() || options.png.empty())
    {
        error = "editor needs a BUNDLE and --png OUT.png";
        return std::nullopt;
    }
    return options;
}

bool readSound(const std::string& path, std::vector<std::vector<float>>& channels, double& rate,
               std::string& error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        error = "cannot read " + path + ": " + unreadableReason(path);
        return false;
    }
    // Closes the file on every return below.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, &sf_close);
    // Only one or two channels at a positive rate with at least one frame are accepted.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0)
    {
        error = path + " is not a mono or stereo sound with samples";
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * info.channels);
    // A short read keeps what arrived: the planar channels are sized to `got`, not to the frame
    // count in the header.
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    if (got <= 0)
    {
        error = "cannot read samples from " + path;
        return false;
    }
    channels.assign(info.channels, std::vector<float>(static_cast<size_t>(got)));
    for (sf_count_t i = 0; i < got; ++i)
        for (int c = 0; c < info.channels; ++c)
            channels[c][i] = interleaved[static_cast<size_t>(i) * info.channels + c];
    rate = info.samplerate;
    return true;
}

} // namespace

int runEditorCommand(const std::vector<std::string>& args)
{
    std::string error;
    const auto options = parse(args, error);
    if (!options)
        return usage(error);

    std::vector<std::vector<float>> sound;
    double rate = 0.0;
    // A bad --play file fails before the plug-in is loaded.
    if (!options->play.empty() && !readSound(options->play, sound, rate, error))
        return failure(error);

    auto module = PluginModule::load(options->bundle, error);
    if (!module)
        return failure("cannot load the plug-in: " + error);
    auto instance = PluginInstance::create(*module, error);
    if (!instance)
        return failure("cannot create the plug-in: " + error);
    // The editor shows them, and with --play the first block takes them.
    applySettings(*instance, resolveSettings(*instance, options->settings));

    EditorHostOptions hostOptions;
    auto host = EditorHost::create(hostOptions, error);
    if (!host)
        return failure(error + "; the editor needs an X display (xvfb-run on a headless machine)");

    // owned() adopts the reference that createView hands back, so setting `view` to null later
    // releases it.
    IPtr<IPlugView> view = owned(instance->controller()->createView(Vst::ViewType::kEditor));
    if (!view)
        return failure("the plug-in has no editor");

    std::unique_ptr<AudioSession> audio;
    if (!sound.empty())
    {
        audio = std::make_unique<AudioSession>(*instance, host->runLoop(), std::move(sound), rate);
        if (!audio->start(error))
            return failure("cannot play " + options->play + ": " + error);
    }

    if (!host->open(view, error))
        return failure("cannot open the editor: " + error);
    // A refused scale is only a warning; the run goes on and the picture is still taken.
    if (options->zoom != 1.f && !host->setContentScale(options->zoom))
        std::fprintf(stderr, "fenrow-host: the editor does not scale its content\n");
    host->runFor(audio ? kPlayTime : kShowTime);

    // The image and the size are read while the window is still open. Closing, stopping the audio
    // and dropping the view follow, and the PNG is written only after all of them.
    const WindowImage image = host->capture();
    const Steinberg::ViewRect size = host->windowSize();
    host->close();
    if (audio)
        audio->stop();
    view = nullptr;
    if (!savePng(image, options->png))
        return failure("cannot write " + options->png);
    std::printf("editor %dx%d saved to %s\n", size.getWidth(), size.getHeight(),
                options->png.c_str());
    return 0;
}

} // namespace FenrowHost
