// One plug-in instance as a host drives it: the processor component made
// from the factory's first audio-module class, its edit controller found
// through the controller class ID the processor names, both initialised
// with the host's context and connected, the controller following the
// processor's state, and edits travelling to the processor as input
// parameter changes while output parameter changes travel back to the
// controller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "componenthandler.h"
#include "hostapplication.h"
#include "parameterchanges.h"
#include "pluginmodule.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "processdatabuilder.h"

namespace FenrowHost
{

class PluginInstance
{
public:
    // Null with a message in `error` when the factory has no audio-module
    // class or a component cannot be created or initialised. The module
    // must outlive the instance.
    static std::unique_ptr<PluginInstance> create(PluginModule& module, std::string& error);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    Steinberg::Vst::IComponent* component() const { return processorComponent.get(); }
    Steinberg::Vst::IAudioProcessor* processor() const { return audioProcessor.get(); }
    Steinberg::Vst::IEditController* controller() const { return editController.get(); }
    ComponentHandler& componentHandler() const { return *handler; }
    bool isConnected() const { return connected; }

    // Parameters through the controller.
    std::vector<Steinberg::Vst::ParameterInfo> parameters() const;
    std::optional<Steinberg::Vst::ParameterInfo> findParameter(const std::string& title) const;
    std::string displayString(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) const;
    // The normalised value a text stands for: the display text of one of
    // the parameter's steps first, in any letter case (so "FAST", "fast"
    // or "Sidechain" work), then the controller's own parsing ("+6").
    std::optional<Steinberg::Vst::ParamValue>
    valueFromText(const Steinberg::Vst::ParameterInfo& info, const std::string& text) const;
    // Sets a parameter as host automation does: the controller shows the
    // value and the processor gets it at the start of the next block.
    void setParameter(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);

    // Bus arrangements (1 or 2 channels each; sidechain 0 leaves that bus
    // off), processing set-up and activation. False with a message when
    // the processor refuses.
    bool prepare(double sampleRate, std::int32_t maxBlock, std::int32_t inputChannels,
                 std::int32_t outputChannels, std::int32_t sidechainChannels, std::string& error);
    // One block: in/out hold the channels given to prepare, sidechain the
    // sidechain channels (or null). Edits pending from the controller go in
    // as input parameter changes; output parameter changes go to the
    // controller and into lastOutputValues.
    bool process(float* const* in, float* const* out, float* const* sidechain,
                 std::int32_t numSamples);
    void stop();

    // Where process() sends output parameter changes instead of the
    // controller: a host that processes on an audio thread hands them to
    // its user-interface thread itself. Empty: straight to the controller.
    using OutputSink = std::function<void(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue)>;
    void setOutputSink(OutputSink sink) { outputSink = std::move(sink); }

    // The last value of each output parameter the processor has sent.
    const std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>& lastOutputValues() const
    {
        return outputValues;
    }
    // The largest value each output parameter has sent.
    const std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>& peakOutputValues() const
    {
        return outputPeaks;
    }

    // State: the processor's component state, and restoring one into the
    // processor and the controller, as a host does when it loads a project.
    std::vector<char> processorState() const;
    bool restoreState(const std::vector<char>& state);

    static std::string parameterTitle(const Steinberg::Vst::ParameterInfo& info);

private:
    PluginInstance() = default;
    void restoreControllerFrom(const std::vector<char>& state);

    Steinberg::IPtr<HostApplication> hostContext;
    Steinberg::IPtr<ComponentHandler> handler;
    Steinberg::IPtr<Steinberg::Vst::IComponent> processorComponent;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> audioProcessor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> editController;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> processorConnection;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerConnection;
    bool componentInitialized = false;
    bool controllerInitialized = false;
    bool connected = false;
    bool active = false;
    bool processing = false;

    std::int32_t inputChannelCount = 0;
    std::int32_t outputChannelCount = 0;
    std::int32_t sidechainChannelCount = 0;
    std::int32_t maxBlockSize = 0;
    double processSampleRate = 0.0;
    std::int64_t samplePosition = 0;

    std::unique_ptr<ProcessDataBuilder> buffers;
    Steinberg::IPtr<ParameterChanges> inputChanges;
    Steinberg::IPtr<ParameterChanges> outputChanges;
    Steinberg::Vst::ProcessContext processContext{};

    OutputSink outputSink;
    std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue> outputValues;
    std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue> outputPeaks;
};

} // namespace FenrowHost
