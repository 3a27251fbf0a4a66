#include "settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "clifailure.h"
#include "commandsupport.h"

namespace FenrowHost
{

using namespace Steinberg;

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void addSetting(SettingRequests& requests, const std::string& assignment)
{
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        usageError("--set needs NAME=TEXT, not \"" + assignment + "\"");
    requests.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
}

namespace
{

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return lowerCase(a) == lowerCase(b);
}

// A number at the start of a display text and the unit after it.
struct Quantity
{
    double number;
    std::string unit;
};

std::optional<Quantity> leadingQuantity(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(number))
        return std::nullopt;
    return Quantity{number, trimmed(end)};
}

// Whether the value shown is the one asked for: the same text in any letter
// case, or the same number with the same unit or none ("+6" for "+6 dB").
bool showsWhatWasAsked(const std::string& asked, const std::string& shown)
{
    if (equalIgnoringCase(trimmed(asked), trimmed(shown)))
        return true;
    const auto askedQuantity = leadingQuantity(asked);
    const auto shownQuantity = leadingQuantity(shown);
    return askedQuantity && shownQuantity && askedQuantity->number == shownQuantity->number &&
           (askedQuantity->unit.empty() ||
            equalIgnoringCase(askedQuantity->unit, shownQuantity->unit));
}

} // namespace

// Each setting's parameter and value, checked before any audio is touched.
std::vector<Setting> resolveSettings(const PluginInstance& instance, const SettingRequests& requests)
{
    std::vector<Setting> settings;
    for (const auto& [name, text] : requests)
    {
        const auto parameter = instance.findParameter(name);
        if (!parameter)
        {
            std::vector<std::string> settable;
            for (const auto& info : instance.parameters())
                if ((info.flags & Vst::ParameterInfo::kIsReadOnly) == 0)
                    settable.push_back(PluginInstance::parameterTitle(info));
            fail("unknown parameter \"" + name + "\" (settable: " + joined(settable, ", ") + ")");
        }
        if ((parameter->flags & Vst::ParameterInfo::kIsReadOnly) != 0)
            fail("parameter \"" + name + "\" is read-only");
        const auto value = instance.valueFromText(*parameter, text);
        if (!value)
            fail("parameter \"" + name + "\" cannot take the value \"" + text + "\" (" +
                 acceptedValues(instance, *parameter) + ")");
        settings.push_back({*parameter, text, *value});
    }
    return settings;
}

// As automation at the start of the song: the controller shows the values
// and the first block carries them to the processor. Each setting is shown
// as the plug-in took it, with a warning where that is not what was asked
// (a value out of range, between two steps).
void applySettings(PluginInstance& instance, const std::vector<Setting>& settings)
{
    if (settings.empty())
        return;
    std::printf("settings, as the plug-in took them:\n");
    for (const Setting& setting : settings)
    {
        instance.setParameter(setting.parameter.id, setting.value);
        const Vst::ParamValue taken =
            instance.controller()->getParamNormalized(setting.parameter.id);
        const std::string title = PluginInstance::parameterTitle(setting.parameter);
        const std::string shown = instance.displayString(setting.parameter.id, taken);
        std::printf("  %s: %s\n", title.c_str(), shown.c_str());
        if (!showsWhatWasAsked(setting.asked, shown))
        {
            std::fflush(stdout);
            std::fprintf(stderr, "fenrow-host: warning: %s: %s (asked \"%s\")\n", title.c_str(),
                         shown.c_str(), setting.asked.c_str());
        }
    }
    std::fflush(stdout);
}

} // namespace FenrowHost
