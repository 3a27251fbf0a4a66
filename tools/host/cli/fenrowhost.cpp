// fenrow-host: loads a VST3 bundle exactly as a host does and
//   info BUNDLE                      lists the factory, classes, buses and parameters
//   render BUNDLE IN OUT [options]   processes a sound file through the plug-in
//   editor BUNDLE --png OUT.png      saves a picture of the plug-in's editor
// Exit status: 0 done, 1 failed (bundle, file or parameter), 2 wrong usage.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "clifailure.h"
#include "commandsupport.h"
#include "editorcommand.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "rendercommand.h"

namespace
{

using namespace Steinberg;
using namespace FenrowHost;

// Printed whole for --help (to stdout) or when no arguments are given (to stderr). Usage errors
// print only kHelpPointer after their message.
const char* const kUsage =
    "usage: fenrow-host info BUNDLE\n"
    "       fenrow-host render BUNDLE IN OUT [--set NAME=TEXT]... [--sidechain FILE] [--block N]\n"
    "       fenrow-host editor BUNDLE --png OUT.png [--set NAME=TEXT]... [--zoom F]\n"
    "                          [--play IN.wav]\n"
    "\n"
    "  BUNDLE   a .vst3 bundle folder or its module file\n"
    "  info     the factory, its classes, the processor's buses and the parameters\n"
    "  render   processes IN (mono or stereo, any rate) into OUT (.wav, .aiff, .flac);\n"
    "           OUT may not be IN (nor a link to it); a link as OUT is written through\n"
    "           --set NAME=TEXT   a parameter by title and display text, e.g. Input=+6,\n"
    "                             Mode=fast, Detector=Sidechain (list entries in any\n"
    "                             letter case); applies from the start; shows the value\n"
    "                             the plug-in took and warns when it differs\n"
    "           --sidechain FILE  the plug-in's sidechain input (IN's sample rate);\n"
    "                             without it the sidechain input is silent\n"
    "           --block N         block size in samples (default 512)\n"
    "  editor   opens the plug-in's editor in an X11 window (needs an X display: xvfb-run\n"
    "           on a headless machine) and saves a picture of it to OUT.png\n"
    "           --set NAME=TEXT   as for render: the editor shows the values\n"
    "           --zoom F          the host's content scale factor (0.25 to 4)\n"
    "           --play IN.wav     plays IN in a loop on an audio thread meanwhile\n";

// The class id as text through the SDK's FUID, written into a zeroed buffer.
std::string classIdText(const TUID cid)
{
    char text[64] = {};
    FUID::fromTUID(cid).toString(text);
    return text;
}

// Names the set bits among six parameter flags, joined with '|': kCanAutomate with kIsList gives
// "automatable|list". Other bits are not shown, and none of the six set gives "none".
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
    // Only audio buses are listed. A bus whose info the component refuses is skipped, which leaves
    // a gap in the numbering.
    const int32 count = component.getBusCount(Vst::kAudio, direction);
    for (int32 i = 0; i < count; ++i)
    {
        Vst::BusInfo bus{};
        if (component.getBusInfo(Vst::kAudio, direction, i, bus) != kResultOk)
            continue;
        // Bus names are 128-unit UTF-16 arrays, read up to their first zero, with non-ASCII
        // characters shown as '?'.
        std::printf("  audio %s %d: \"%s\", %s, %d channel%s%s\n", label, i,
                    asciiText(bus.name, 128).c_str(), bus.busType == Vst::kMain ? "main" : "aux",
                    bus.channelCount, bus.channelCount == 1 ? "" : "s",
                    (bus.flags & Vst::BusInfo::kDefaultActive) != 0 ? ", active by default" : "");
    }
}

int runInfo(const std::vector<std::string>& args)
{
    // Anything but one argument throws a usage Failure, which main catches and reports with status
    // 2.
    if (args.size() != 1)
        usageError("info takes exactly one argument, the bundle");
    auto module = loadModule(args[0]);
    IPluginFactory* factory = module->factory();

    std::printf("module: %s\n", module->modulePath().c_str());
    PFactoryInfo info;
    // A refusal of the factory info just leaves this line out.
    if (factory->getFactoryInfo(&info) == kResultOk)
        std::printf("factory: vendor \"%s\", url \"%s\", e-mail \"%s\", flags 0x%x\n", info.vendor,
                    info.url, info.email, static_cast<unsigned>(info.flags));

    // For each class, the loop prefers IPluginFactory2's richer info when the factory offers that
    // interface and falls back to the basic PClassInfo otherwise; a class that both refuse prints
    // nothing.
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

    // The instance is created only after the factory listing, so the listing still prints when
    // creation fails.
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
        // The label is "values" for list parameters and "range" otherwise, matching the two cases
        // of acceptedValues.
        const bool isList = !listEntries(*instance, parameter).empty();
        std::printf("      %s: %s\n", isList ? "values" : "range",
                    acceptedValues(*instance, parameter).c_str());
    }
    return 0;
}

using Command = std::function<int(const std::vector<std::string>&)>;

// Built once on first use. The key is argv[1] exactly as typed, compared case-sensitively.
const std::map<std::string, Command>& commands()
{
    static const std::map<std::string, Command> table = {
        {"info", runInfo},
        {"render", runRenderCommand},
        {"editor", runEditorCommand},
    };
    return table;
}

// --help anywhere wins over the command, but -h only as the first argument, so a later "-h"
// reaches the command as an ordinary argument.
bool asksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || (i == 1 && std::strcmp(argv[i], "-h") == 0))
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // With no command at all, the whole usage goes to stderr with status 2.
    if (argc < 2)
    {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (asksForHelp(argc, argv))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const auto command = commands().find(argv[1]);
    if (command == commands().end())
    {
        std::fprintf(stderr, "fenrow-host: unknown command \"%s\"\n%s", argv[1], kHelpPointer);
        return kExitUsage;
    }
    // A command either returns its status or throws. info and render throw Failure through fail
    // and usageError, while the editor command returns its status itself.
    try
    {
        return command->second(std::vector<std::string>(argv + 2, argv + argc));
    }
    catch (const Failure& failure)
    {
        // Flushes whatever the command already printed on stdout, so that it appears before the
        // error when both streams share a terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "fenrow-host: %s\n", failure.message.c_str());
        // Only usage failures add the --help pointer.
        if (failure.exitCode == kExitUsage)
            std::fputs(kHelpPointer, stderr);
        return failure.exitCode;
    }
    catch (const std::exception& error)
    {
        // Any other standard exception, such as bad_alloc, ends with its what() text and status 1.
        std::fflush(stdout);
        std::fprintf(stderr, "fenrow-host: %s\n", error.what());
        return kExitFailure;
    }
}
