/*
 * Loads one plug-in's processor and edit controller from a module's factory, connects them to each
 * other and to the host, and drives audio through them. create initializes both and syncs the
 * controller from the processor's state. prepare sets buses and processing and builds the buffers.
 * process copies audio in, passes pending edits as parameter changes, calls the processor and
 * feeds output changes back. stop and the destructor undo this in reverse.
 */
#include "plugininstance.h"

#include <algorithm>
#include <cstring>

#include "pluginterfaces/base/ustring.h"
#include "public.sdk/source/common/memorystream.h"

namespace FenrowHost
{

using namespace Steinberg;

namespace
{

// Encodes UTF-16 units one at a time into UTF-8, stopping at a zero unit or after maxUnits. For
// example, 0x00E9 becomes the bytes 0xC3 0xA9.
std::string toUtf8(const Vst::TChar* text, size_t maxUnits)
{
    std::string out;
    for (size_t i = 0; i < maxUnits && text[i] != 0; ++i)
    {
        const char16_t c = text[i];
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            // Surrogates are passed through unpaired; the texts here are ASCII.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ASCII and Latin-1 only: what a command line gives for parameter texts.
void toString128(const std::string& text, Vst::String128 out)
{
    size_t i = 0;
    // At most 127 characters are copied, so the terminating zero still fits at index 127 of the
    // 128-unit buffer. Each byte is widened as unsigned, so Latin-1 bytes keep their code points.
    for (; i < text.size() && i < 127; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Sizes are compared first because std::equal here reads from b only as many characters as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Texts are matched against the display of every step only for parameters
// with few steps; asking a plug-in for millions of texts would hang the host.
constexpr int32 kMaxStepsToMatch = 4096;

Vst::SpeakerArrangement arrangementFor(int32 channels)
{
    // Any count other than one, including zero or more than two, asks for stereo.
    return channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
}

} // namespace

std::unique_ptr<PluginInstance> PluginInstance::create(PluginModule& module, std::string& error)
{
    // Each failure below returns null and destroys the partly built instance, whose destructor
    // terminates only the parts whose initialized flag is set.
    std::unique_ptr<PluginInstance> instance(new PluginInstance);
    instance->hostContext = owned(HostApplication::create());
    instance->handler = owned(ComponentHandler::create());
    IPluginFactory* factory = module.factory();

    // The first audio-module class is the processor.
    std::optional<PClassInfo> processorClass;
    // The loop stops at the first class whose category is kVstAudioEffectClass; later classes are
    // ignored.
    for (int32 i = 0; i < factory->countClasses() && !processorClass; ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo(i, &info) == kResultOk &&
            std::strcmp(info.category, kVstAudioEffectClass) == 0)
            processorClass = info;
    }
    if (!processorClass)
    {
        error = "the factory has no audio-module class";
        return nullptr;
    }

    Vst::IComponent* component = nullptr;
    if (factory->createInstance(processorClass->cid, Vst::IComponent::iid,
                                reinterpret_cast<void**>(&component)) != kResultOk ||
        component == nullptr)
    {
        error = std::string("cannot create the processor ") + processorClass->name;
        return nullptr;
    }
    // owned() adopts the reference createInstance returned, so the smart pointer adds none.
    instance->processorComponent = owned(component);
    if (component->initialize(instance->hostContext.get()) != kResultOk)
    {
        error = "the processor refused to initialise";
        return nullptr;
    }
    instance->componentInitialized = true;
    // Queries the component for IAudioProcessor; the pointer stays empty when the component lacks
    // it.
    instance->audioProcessor = FUnknownPtr<Vst::IAudioProcessor>(component);
    if (!instance->audioProcessor)
    {
        error = "the processor has no IAudioProcessor";
        return nullptr;
    }

    // The controller class is the one the processor names, as hosts pair them.
    TUID controllerId = {};
    if (component->getControllerClassId(controllerId) != kResultOk)
    {
        error = "the processor names no controller class";
        return nullptr;
    }
    Vst::IEditController* controller = nullptr;
    if (factory->createInstance(controllerId, Vst::IEditController::iid,
                                reinterpret_cast<void**>(&controller)) != kResultOk ||
        controller == nullptr)
    {
        error = "cannot create the edit controller the processor names";
        return nullptr;
    }
    instance->editController = owned(controller);
    if (controller->initialize(instance->hostContext.get()) != kResultOk)
    {
        error = "the edit controller refused to initialise";
        return nullptr;
    }
    instance->controllerInitialized = true;
    // process takes the pending edits from this handler at each block.
    controller->setComponentHandler(instance->handler.get());

    instance->processorConnection = FUnknownPtr<Vst::IConnectionPoint>(component);
    instance->controllerConnection = FUnknownPtr<Vst::IConnectionPoint>(controller);
    if (instance->processorConnection && instance->controllerConnection)
    {
        // connected is true only when both directions succeed, and the destructor disconnects only
        // then.
        instance->connected =
            instance->processorConnection->connect(instance->controllerConnection) == kResultOk &&
            instance->controllerConnection->connect(instance->processorConnection) == kResultOk;
    }

    // The controller shows what the processor holds.
    instance->restoreControllerFrom(instance->processorState());
    return instance;
}

PluginInstance::~PluginInstance()
{
    // Teardown runs in reverse order: stop processing, disconnect, detach the handler, then
    // terminate the controller before the processor.
    stop();
    if (connected)
    {
        processorConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(processorConnection);
    }
    if (editController)
        editController->setComponentHandler(nullptr);
    if (controllerInitialized)
        editController->terminate();
    if (componentInitialized)
        processorComponent->terminate();
}

std::vector<Vst::ParameterInfo> PluginInstance::parameters() const
{
    std::vector<Vst::ParameterInfo> list;
    const int32 count = editController->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        if (editController->getParameterInfo(i, info) == kResultOk)
            list.push_back(info);
    }
    return list;
}

std::optional<Vst::ParameterInfo> PluginInstance::findParameter(const std::string& title) const
{
    // Titles are compared exactly after UTF-8 conversion, case included, and the first parameter
    // with that title wins.
    for (const auto& info : parameters())
        if (toUtf8(info.title, 128) == title)
            return info;
    return std::nullopt;
}

std::string PluginInstance::parameterTitle(const Vst::ParameterInfo& info)
{
    return toUtf8(info.title, 128);
}

std::string PluginInstance::displayString(Vst::ParamID id, Vst::ParamValue value) const
{
    Vst::String128 text = {};
    // A failure answers an empty string, which never matches a nonempty text in valueFromText.
    if (editController->getParamStringByValue(id, value, text) != kResultOk)
        return {};
    return toUtf8(text, 128);
}

std::optional<Vst::ParamValue> PluginInstance::valueFromText(const Vst::ParameterInfo& info,
                                                             const std::string& text) const
{
    // A step's text as shown wins; the same text in another letter case
    // ("fast" for "FAST") is next.
    std::optional<Vst::ParamValue> caseless;
    // With stepCount 2, the values 0, 0.5 and 1 are tried. Continuous parameters (stepCount 0) and
    // those with more than kMaxStepsToMatch steps go straight to the controller's own parsing.
    const bool fewSteps = info.stepCount > 0 && info.stepCount <= kMaxStepsToMatch;
    for (int32 step = 0; fewSteps && step <= info.stepCount; ++step)
    {
        const Vst::ParamValue value = static_cast<double>(step) / info.stepCount;
        const std::string shown = displayString(info.id, value);
        if (shown == text)
            return value;
        // Only the first caseless match is kept, and an exact match at any later step still wins
        // over it.
        if (!caseless && equalIgnoringAsciiCase(shown, text))
            caseless = value;
    }
    if (caseless)
        return caseless;
    Vst::String128 wide = {};
    toString128(text, wide);
    Vst::ParamValue value = 0.0;
    // The parsed value must lie in 0..1; the negated form also rejects NaN.
    if (editController->getParamValueByString(info.id, wide, value) != kResultOk ||
        !(value >= 0.0 && value <= 1.0))
        return std::nullopt;
    return value;
}

void PluginInstance::setParameter(Vst::ParamID id, Vst::ParamValue value)
{
    // The controller shows the value at once, and the same edit reaches the processor at the next
    // process call.
    editController->setParamNormalized(id, value);
    handler->addEdit(id, value);
}

bool PluginInstance::prepare(double sampleRate, int32 maxBlock, int32 inputChannels,
                             int32 outputChannels, int32 sidechainChannels, std::string& error)
{
    // Deactivates first, so the bus and setup changes are made on an inactive processor.
    stop();
    std::vector<Vst::SpeakerArrangement> inputs = {arrangementFor(inputChannels)};
    if (sidechainChannels > 0)
        inputs.push_back(arrangementFor(sidechainChannels));
    Vst::SpeakerArrangement output = arrangementFor(outputChannels);
    // Input bus 0 is the main input, and bus 1 is the sidechain when one is asked for; there is
    // one output bus.
    if (audioProcessor->setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()),
                                           &output, 1) != kResultOk)
    {
        error = "the processor refuses this channel layout";
        return false;
    }
    // This check comes after the arrangement, so a processor that accepts two input arrangements
    // but reports one input bus still fails here.
    if (sidechainChannels > 0 && processorComponent->getBusCount(Vst::kAudio, Vst::kInput) < 2)
    {
        error = "the processor has no sidechain input";
        return false;
    }
    processorComponent->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    processorComponent->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    // A second input bus is switched off when no sidechain is asked for.
    if (processorComponent->getBusCount(Vst::kAudio, Vst::kInput) > 1)
        processorComponent->activateBus(Vst::kAudio, Vst::kInput, 1, sidechainChannels > 0);

    // The aggregate fills processMode, symbolicSampleSize, maxSamplesPerBlock and sampleRate in
    // field order.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate};
    if (audioProcessor->canProcessSampleSize(Vst::kSample32) != kResultTrue ||
        audioProcessor->setupProcessing(setup) != kResultOk)
    {
        error = "the processor refuses 32-bit processing at this rate and block size";
        return false;
    }
    if (processorComponent->setActive(true) != kResultOk)
    {
        error = "the processor refused to activate";
        return false;
    }
    // active is set here, so a later stop deactivates the processor even if setProcessing fails.
    active = true;
    // Optional for the plug-in: kNotImplemented is an answer, not a failure.
    audioProcessor->setProcessing(true);
    processing = true;

    std::vector<int32> inputBuses = {inputChannels};
    if (sidechainChannels > 0)
        inputBuses.push_back(sidechainChannels);
    buffers = std::make_unique<ProcessDataBuilder>(inputBuses, std::vector<int32>{outputChannels},
                                                   maxBlock);
    // The change lists are made once and kept across prepare calls.
    if (!inputChanges)
        inputChanges = owned(new ParameterChanges);
    if (!outputChanges)
        outputChanges = owned(new ParameterChanges);
    buffers->setInputParameterChanges(inputChanges.get());
    buffers->setOutputParameterChanges(outputChanges.get());

    inputChannelCount = inputChannels;
    outputChannelCount = outputChannels;
    sidechainChannelCount = sidechainChannels;
    maxBlockSize = maxBlock;
    processSampleRate = sampleRate;
    // Project time starts again at zero after each prepare.
    samplePosition = 0;
    return true;
}

bool PluginInstance::process(float* const* in, float* const* out, float* const* sidechain,
                             int32 numSamples)
{
    // With maxBlock 512, a call with 513 samples returns false before anything is copied. in and
    // out must hold inputChannelCount and outputChannelCount pointers, each to numSamples floats.
    if (!active || !buffers || numSamples < 0 || numSamples > maxBlockSize)
        return false;
    for (int32 c = 0; c < inputChannelCount; ++c)
        std::copy(in[c], in[c] + numSamples, buffers->input(0, c));
    for (int32 c = 0; c < sidechainChannelCount; ++c)
    {
        float* target = buffers->input(1, c);
        // A null sidechain feeds silence to every sidechain channel.
        if (sidechain != nullptr)
            std::copy(sidechain[c], sidechain[c] + numSamples, target);
        else
            std::fill(target, target + numSamples, 0.0f);
    }

    // Edits since the last block apply from its first sample.
    inputChanges->clear();
    for (const auto& edit : handler->takePendingEdits())
        inputChanges->addChange(edit.first, 0, edit.second);
    outputChanges->clear();

    Vst::ProcessData& data = buffers->build(numSamples);
    processContext.state = Vst::ProcessContext::kPlaying;
    processContext.sampleRate = processSampleRate;
    // projectTimeSamples counts the samples processed since prepare and advances after each call.
    processContext.projectTimeSamples = samplePosition;
    data.processContext = &processContext;
    const bool ok = audioProcessor->process(data) == kResultOk;
    samplePosition += numSamples;

    // Output parameter changes reach the controller as a DAW passes them:
    // the last point of each queue becomes the parameter's value.
    for (int32 i = 0; i < outputChanges->getParameterCount(); ++i)
    {
        Vst::IParamValueQueue* queue = outputChanges->getParameterData(i);
        if (queue == nullptr || queue->getPointCount() <= 0)
            continue;
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        // Only the last point is used; because queues stay sorted, it has the latest offset.
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
            continue;
        const Vst::ParamID id = queue->getParameterId();
        // When an outputSink is set it receives the value and the controller is not updated.
        if (outputSink)
            outputSink(id, value);
        else
            editController->setParamNormalized(id, value);
        outputValues[id] = value;
        // Peaks keep the largest value seen for each ID; nothing here clears outputValues or
        // outputPeaks.
        auto peak = outputPeaks.find(id);
        if (peak == outputPeaks.end() || value > peak->second)
            outputPeaks[id] = value;
    }

    for (int32 c = 0; c < outputChannelCount; ++c)
        std::copy(buffers->output(0, c), buffers->output(0, c) + numSamples, out[c]);
    // Output is copied even when process failed; ok reflects only the processor's answer.
    return ok;
}

void PluginInstance::stop()
{
    // Each flag guards its own call, so stop may run repeatedly and before any prepare.
    if (processing)
        audioProcessor->setProcessing(false);
    processing = false;
    if (active)
        processorComponent->setActive(false);
    active = false;
}

std::vector<char> PluginInstance::processorState() const
{
    MemoryStream stream;
    if (processorComponent->getState(&stream) != kResultOk)
        return {};
    int64 size = 0;
    // After getState, the stream position equals the number of bytes written, so it serves as the
    // size.
    stream.tell(&size);
    const char* data = stream.getData();
    if (data == nullptr || size <= 0)
        return {};
    return std::vector<char>(data, data + size);
}

void PluginInstance::restoreControllerFrom(const std::vector<char>& state)
{
    if (state.empty())
        return;
    // The const_cast matches the constructor's non-const pointer parameter.
    MemoryStream stream(const_cast<char*>(state.data()), static_cast<TSize>(state.size()));
    editController->setComponentState(&stream);
}

bool PluginInstance::restoreState(const std::vector<char>& state)
{
    // Works on a copy, so neither stream is given the caller's buffer. Separate streams let the
    // processor and the controller each read from the start.
    std::vector<char> copy = state;
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    if (processorComponent->setState(&stream) != kResultOk)
        return false;
    MemoryStream controllerStream(copy.data(), static_cast<TSize>(copy.size()));
    // Answers true only when both sides accept; if the controller fails, the processor keeps the
    // new state.
    return editController->setComponentState(&controllerStream) == kResultOk;
}

} // namespace FenrowHost
