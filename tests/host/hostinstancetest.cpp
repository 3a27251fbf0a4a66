// The host library driving the built bundle: pairing and connection, the
// road of edits and meters, text values and a state round trip.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "compsettings.h"
#include "fenrowcompids.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "pluginterfaces/gui/iplugview.h"

namespace
{

using namespace Steinberg;
using FenrowHost::PluginInstance;
using FenrowHost::PluginModule;

std::vector<std::int32_t> stateWords(const std::vector<char>& state)
{
    // Reads the state as little-endian 32-bit words. Bytes after the last full group of four are
    // dropped. b[3] is widened to unsigned before the 24-bit shift, so a high byte of 0x80 or more
    // does not shift into an int's sign bit.
    std::vector<std::int32_t> words(state.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(state.data() + i * 4);
        words[i] = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                             (static_cast<std::uint32_t>(b[3]) << 24));
    }
    return words;
}

class HostInstanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // Loads the built bundle from the path FENROW_BUNDLE names, and creates one instance from
        // it. Each test starts from this fresh instance.
        module = PluginModule::load(FENROW_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        instance = PluginInstance::create(*module, error);
        ASSERT_TRUE(instance) << error;
    }

    // One block of a loud stereo signal.
    void processLoudBlock(PluginInstance& target)
    {
        std::vector<float> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
        for (int i = 0; i < kBlock; ++i)
            left[i] = right[i] = (i % 2 == 0) ? 0.8f : -0.8f;
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outL.data(), outR.data()};
        ASSERT_TRUE(target.process(in, out, nullptr, kBlock));
    }

    void prepare(PluginInstance& target)
    {
        std::string error;
        // Prepares at 44100 Hz, with blocks of kBlock samples and two input and two output
        // channels.
        ASSERT_TRUE(target.prepare(44100.0, kBlock, 2, 2, 0, error)) << error;
    }

    static constexpr int kBlock = 256;
    std::unique_ptr<PluginModule> module;
    std::unique_ptr<PluginInstance> instance;
};

TEST_F(HostInstanceTest, PairsAndConnectsTheComponents)
{
    TUID controllerId = {};
    ASSERT_EQ(instance->component()->getControllerClassId(controllerId), kResultOk);
    EXPECT_EQ(FUID::fromTUID(controllerId), Karsel::kControllerUID);
    EXPECT_NE(instance->controller(), nullptr);
    EXPECT_TRUE(instance->isConnected());
    // The instance is expected to expose exactly 9 parameters.
    EXPECT_EQ(instance->parameters().size(), 9u);
}

TEST_F(HostInstanceTest, TheEditorTakesOnlyThePlatformsOwnWindowType)
{
    const IPtr<IPlugView> view = owned(instance->controller()->createView("editor"));
    ASSERT_TRUE(view);
#if defined(_WIN32)
    const FIDString own = kPlatformTypeHWND;
    const FIDString other = kPlatformTypeX11EmbedWindowID;
#else
    const FIDString own = kPlatformTypeX11EmbedWindowID;
    const FIDString other = kPlatformTypeHWND;
#endif
    EXPECT_EQ(view->isPlatformTypeSupported(own), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(other), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeNSView), kResultFalse);
    // The view refuses to attach to a window type it does not support, and a view name other than
    // "editor" yields no view.
    EXPECT_EQ(view->attached(nullptr, other), kResultFalse);
    EXPECT_EQ(instance->controller()->createView("other"), nullptr);
}

TEST_F(HostInstanceTest, TextsTurnIntoValuesByStepDisplayInAnyCaseThenByParsing)
{
    struct Case
    {
        const char* parameter;
        const char* text;
        // The expected Input values fit a 60-step scale offset by 30 with rounding. For example,
        // "+6" gives (6+30)/60, "-12.4" rounds to -12 and gives 18/60, and "+30 dB" on Output
        // gives 60/60.
        double expected; // negative: refused
    };
    // Step names match in any case, as "fast" and "nORMAL" do. "0.5" matches no step name and is
    // parsed as a number, and "fastest" is refused, so a name must match in full.
    const Case cases[] = {
        {"Mode", "FAST", 0.0},          {"Mode", "SLOW", 1.0},
        {"Mode", "0.5", 0.5},           {"Mode", "fast", 0.0},
        {"Mode", "nORMAL", 0.5},        {"Mode", "fastest", -1},
        {"Detector", "Sidechain", 1.0}, {"Detector", "Main", 0.0},
        {"Detector", "sidechain", 1.0}, {"Detector", "MAIN", 0.0},
        {"Input", "+6", 36.0 / 60},     {"Input", "+6 dB", 36.0 / 60},
        {"Input", "+6 DB", 36.0 / 60},  {"Input", "-12.4", 18.0 / 60},
        {"Output", "+30 dB", 1.0},      {"Input", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.parameter) + "=" + c.text);
        const auto info = instance->findParameter(c.parameter);
        ASSERT_TRUE(info);
        const auto value = instance->valueFromText(*info, c.text);
        if (c.expected < 0)
            EXPECT_FALSE(value);
        else
        {
            ASSERT_TRUE(value);
            EXPECT_NEAR(*value, c.expected, 1e-12);
        }
    }
    // Parameter names, unlike the step names, must match in case.
    EXPECT_FALSE(instance->findParameter("input"));
}

TEST_F(HostInstanceTest, EditsReachTheProcessorAndMetersReachTheController)
{
    prepare(*instance);
    // What the controller does on a user's edit: through the host's handler.
    auto& handler = instance->componentHandler();
    EXPECT_EQ(handler.beginEdit(Karsel::kParamInput), kResultOk);
    EXPECT_EQ(handler.performEdit(Karsel::kParamInput, 1.0), kResultOk);
    EXPECT_EQ(handler.endEdit(Karsel::kParamInput), kResultOk);
    // A value of 2.0 lies outside the normalized range, so the handler refuses it.
    EXPECT_EQ(handler.performEdit(Karsel::kParamOutput, 2.0), kInvalidArgument);
    processLoudBlock(*instance);
    // The third word is 60 here, with Input at 1.0. In the state test below it is 36, with Input
    // at 36/60.
    EXPECT_EQ(stateWords(instance->processorState()),
              (std::vector<std::int32_t>{3, 61, 60, 30, 1, 0}));

    // The meters the processor sent are the controller's parameter values.
    const auto& sent = instance->lastOutputValues();
    for (Vst::ParamID id :
         {Karsel::kParamInputMeterL, Karsel::kParamOutputMeterL, Karsel::kParamGainReduction})
    {
        SCOPED_TRACE(id);
        // Each meter must have been sent exactly once, with a value above zero. The controller
        // must then hold exactly the sent value.
        ASSERT_EQ(sent.count(id), 1u);
        EXPECT_GT(sent.at(id), 0.0);
        EXPECT_EQ(instance->controller()->getParamNormalized(id), sent.at(id));
    }
}

TEST_F(HostInstanceTest, StateTravelsFromProcessorThroughHostToNewComponents)
{
    prepare(*instance);
    instance->setParameter(Karsel::kParamInput, 36.0 / 60);
    instance->setParameter(Karsel::kParamMode, 1.0);
    instance->setParameter(Karsel::kParamDetector, 1.0);
    processLoudBlock(*instance);
    const std::vector<char> saved = instance->processorState();
    ASSERT_EQ(stateWords(saved), (std::vector<std::int32_t>{3, 61, 36, 30, 2, 1}));

    std::string error;
    auto restored = PluginInstance::create(*module, error);
    ASSERT_TRUE(restored) << error;
    // Restoring into a new instance must reproduce the processor state byte for byte. It must also
    // set the controller's values, with Output left at 0.5.
    ASSERT_TRUE(restored->restoreState(saved));
    EXPECT_EQ(restored->processorState(), saved);
    auto* controller = restored->controller();
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(Karsel::kParamInput), 36.0 / 60);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(Karsel::kParamOutput), 0.5);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(Karsel::kParamMode), 1.0);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(Karsel::kParamDetector), 1.0);
    // A new instance's controller starts from its own processor's state.
    auto fresh = PluginInstance::create(*module, error);
    ASSERT_TRUE(fresh) << error;
    // Mode comes back as 0.5 in this instance, so it does not inherit the 1.0 set on the first
    // instance.
    EXPECT_DOUBLE_EQ(fresh->controller()->getParamNormalized(Karsel::kParamMode), 0.5);
}

} // namespace
