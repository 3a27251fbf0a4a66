/*
 * Shared helpers for the info and render commands. loadModule and createInstance turn a null
 * result from PluginModule::load or PluginInstance::create into a Failure that carries the error
 * text those calls filled in. The text helpers build what a parameter shows: listEntries feeds
 * acceptedValues, which falls back to the display texts at the normalized ends 0 and 1 when there
 * are no entries.
 */
#include "commandsupport.h"

#include "clifailure.h"

namespace FenrowHost
{

using namespace Steinberg;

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

std::vector<std::string> listEntries(const PluginInstance& instance,
                                     const Vst::ParameterInfo& parameter)
{
    std::vector<std::string> entries;
    // Only a parameter that has steps and also carries the list flag yields entries; a stepped
    // control without kIsList gets a range instead.
    if (parameter.stepCount <= 0 || (parameter.flags & Vst::ParameterInfo::kIsList) == 0)
        return entries;
    // stepCount steps make stepCount+1 entries: with 2 steps, the normalized values are 0, 0.5 and
    // 1.
    for (int32 step = 0; step <= parameter.stepCount; ++step)
        entries.push_back(
            instance.displayString(parameter.id, static_cast<double>(step) / parameter.stepCount));
    return entries;
}

std::string acceptedValues(const PluginInstance& instance, const Vst::ParameterInfo& parameter)
{
    const auto entries = listEntries(instance, parameter);
    if (!entries.empty())
        return joined(entries, ", ");
    return instance.displayString(parameter.id, 0.0) + " .. " +
           instance.displayString(parameter.id, 1.0);
}

std::string asciiText(const char16* text, size_t units)
{
    std::string out;
    // Reading stops at the first zero unit or after `units`, whichever comes first, so a fixed
    // buffer with no terminator is read no further.
    for (size_t i = 0; i < units && text[i] != 0; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

std::string joined(const std::vector<std::string>& texts, const char* separator)
{
    std::string all;
    for (size_t i = 0; i < texts.size(); ++i)
        all += (i == 0 ? "" : separator) + texts[i];
    return all;
}

} // namespace FenrowHost
