// What the info and render commands share: loading the plug-in, and the
// texts a parameter's steps show.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugininstance.h"
#include "pluginmodule.h"

namespace FenrowHost
{

// Both give up with a Failure naming the cause.
std::unique_ptr<PluginModule> loadModule(const std::string& bundle);
std::unique_ptr<PluginInstance> createInstance(PluginModule& module);

// The display text of every step of a list parameter, in order; empty for
// any other parameter.
std::vector<std::string> listEntries(const PluginInstance& instance,
                                     const Steinberg::Vst::ParameterInfo& parameter);

// What a parameter takes, for people: its list entries ("FAST, NORMAL,
// SLOW") or its range ("-30 dB .. +30 dB").
std::string acceptedValues(const PluginInstance& instance,
                           const Steinberg::Vst::ParameterInfo& parameter);

// A UTF-16 text of at most `units` units, non-ASCII characters as '?'.
std::string asciiText(const Steinberg::char16* text, size_t units);

std::string joined(const std::vector<std::string>& texts, const char* separator);

} // namespace FenrowHost
