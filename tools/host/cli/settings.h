// Parameter settings from the command line (--set NAME=TEXT), shared by the
// commands that run a plug-in: resolved against the plug-in's own parameter
// titles and display texts, then applied as host automation is.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plugininstance.h"

namespace FenrowHost
{

// NAME and TEXT of each --set, in order.
using SettingRequests = std::vector<std::pair<std::string, std::string>>;

struct Setting
{
    Steinberg::Vst::ParameterInfo parameter;
    std::string asked;
    Steinberg::Vst::ParamValue value;
};

// Adds one NAME=TEXT; wrong usage for anything else.
void addSetting(SettingRequests& requests, const std::string& assignment);

// Each request's parameter and value, checked before any audio is touched;
// gives up with a Failure for an unknown or read-only parameter or a text
// the plug-in refuses.
std::vector<Setting> resolveSettings(const PluginInstance& instance,
                                     const SettingRequests& requests);

// Sets each value and prints it as the plug-in took it, with a warning where
// that is not what was asked.
void applySettings(PluginInstance& instance, const std::vector<Setting>& settings);

std::string lowerCase(std::string text);

} // namespace FenrowHost
