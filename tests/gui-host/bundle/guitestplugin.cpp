// A small plug-in for the GUI tests: a processor that reports its input
// peak as an output parameter, and a controller whose editor is a
// VSTGUI::VST3Editor on a test UI description with stock knobs, a label and
// a probe view that reports the events it gets through a parameter.
#include "guitestplugin.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/main/pluginfactory.h"
#include "public.sdk/source/vst/vstaudioeffect.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/events.h"
#include "vstgui/plugin-bindings/vst3editor.h"
#include "vstgui/uidescription/iviewcreator.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uiviewfactory.h"

namespace Karsel
{
namespace GuiTest
{
namespace
{

using namespace Steinberg;

// Copies input to output unchanged and reports the input's peak through kParamLevel as an output
// parameter; setControllerClass tells the host which controller to pair with it.
class TestProcessor : public Vst::AudioEffect
{
public:
    TestProcessor() { setControllerClass(kControllerUID); }

    static FUnknown* createInstance(void*)
    {
        return static_cast<Vst::IAudioProcessor*>(new (std::nothrow) TestProcessor);
    }

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult result = AudioEffect::initialize(context);
        if (result != kResultOk)
            return result;
        addAudioInput(STR16("In"), Vst::SpeakerArr::kStereo);
        addAudioOutput(STR16("Out"), Vst::SpeakerArr::kStereo);
        return kResultOk;
    }

    tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Vst::SpeakerArrangement* outputs, int32 numOuts) override
    {
        // Accepts only one input and one output bus with the same one- or two-channel arrangement:
        // mono to mono passes, but stereo in with mono out is refused.
        if (numIns != 1 || numOuts != 1 || inputs[0] != outputs[0] ||
            Vst::SpeakerArr::getChannelCount(inputs[0]) < 1 ||
            Vst::SpeakerArr::getChannelCount(inputs[0]) > 2)
            return kResultFalse;
        return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    }

    tresult PLUGIN_API setActive(TBool state) override
    {
        // -1 is a level process never produces, so the first block after each activation always
        // sends the level, even one equal to the last sent.
        lastSent = -1.0;
        return AudioEffect::setActive(state);
    }

    tresult PLUGIN_API process(Vst::ProcessData& data) override
    {
        // Without buses or samples nothing is copied or sent, yet the call still succeeds.
        if (data.numInputs < 1 || data.numOutputs < 1 || data.numSamples <= 0)
            return kResultOk;
        const auto& in = data.inputs[0];
        auto& out = data.outputs[0];
        float peak = 0.f;
        // Only channels both buses have are copied and measured; any extra output channel is left
        // untouched.
        for (int32 c = 0; c < std::min(in.numChannels, out.numChannels); ++c)
        {
            for (int32 i = 0; i < data.numSamples; ++i)
            {
                const float s = in.channelBuffers32[c][i];
                out.channelBuffers32[c][i] = s;
                peak = std::max(peak, std::fabs(s));
            }
        }
        // Normalized values lie in 0..1, so a peak of 1.3 sends 1.0, while a peak of 0.9 sends
        // 0.9.
        const double level = std::min(1.0, static_cast<double>(peak));
        // A point is queued only when the level changes, so steady input sends once rather than
        // every block.
        if (data.outputParameterChanges && level != lastSent)
        {
            int32 index = 0;
            if (auto* queue = data.outputParameterChanges->addParameterData(kParamLevel, index))
                queue->addPoint(0, level, index);
            lastSent = level;
        }
        return kResultOk;
    }

    tresult PLUGIN_API setState(IBStream*) override { return kResultOk; }
    tresult PLUGIN_API getState(IBStream*) override { return kResultOk; }

private:
    // Last level queued, or -1 when none has been queued since activation.
    double lastSent = -1.0;
};

// Reports the events it receives through its own value (kParamProbe).
class ProbeView : public VSTGUI::CControl
{
public:
    explicit ProbeView(const VSTGUI::CRect& size) : CControl(size) { setWantsFocus(true); }

    // Value 0 draws (255, 64, 160), and higher codes darken the red: kProbeKey is 7/16 = 0.4375,
    // so red is 255 - 111.56, truncated to 143.
    void draw(VSTGUI::CDrawContext* context) override
    {
        // Darker the higher the code, so a picture shows what happened.
        const auto shade = static_cast<uint8_t>(255 - std::min(255.f, getValue() * 255.f));
        context->setFillColor(VSTGUI::CColor(shade, 64, 160, 255));
        context->drawRect(getViewSize(), VSTGUI::kDrawFilled);
        setDirty(false);
    }

    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override
    {
        // Vertical movement wins over horizontal; positive deltaY reports up and positive deltaX
        // left. The event is consumed even when both deltas are zero.
        if (event.deltaY > 0)
            report(kProbeWheelUp);
        else if (event.deltaY < 0)
            report(kProbeWheelDown);
        else if (event.deltaX > 0)
            report(kProbeWheelLeft);
        else if (event.deltaX < 0)
            report(kProbeWheelRight);
        event.consumed = true;
    }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint&,
                                          const VSTGUI::CButtonState& buttons) override
    {
        // Buttons 4 and 5 are tested before the left button, so a wheel step arriving as a press
        // never counts as a click; right or middle presses report nothing.
        if (buttons & (VSTGUI::kButton4 | VSTGUI::kButton5))
            report(kProbeWheelAsButton);
        else if (buttons.isLeftButton())
            report(buttons.isDoubleClick() ? kProbeDoubleClick : kProbeSingleClick);
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override
    {
        // Only a key-down of 'p' is consumed; other keys stay unconsumed so they can go back to
        // the host.
        if (event.type == VSTGUI::EventType::KeyDown && event.character == 'p')
        {
            report(kProbeKey);
            event.consumed = true;
        }
    }

    CLASS_METHODS(ProbeView, CControl)

private:
    // Brackets the change in begin/end so the listener sees one whole edit, stores code /
    // kProbeScale (kProbeDoubleClick gives 0.125), then marks the view for redraw.
    void report(ProbeCode code)
    {
        beginEdit();
        setValue(static_cast<float>(code / kProbeScale));
        valueChanged();
        endEdit();
        invalid();
    }
};

// Makes "GuiTestProbe" usable in UI descriptions; its constructor registers it with the view
// factory, so it must exist before an editor parses its description.
class ProbeViewCreator : public VSTGUI::ViewCreatorAdapter
{
public:
    ProbeViewCreator() { VSTGUI::UIViewFactory::registerViewCreator(*this); }
    VSTGUI::IdStringPtr getViewName() const override { return "GuiTestProbe"; }
    VSTGUI::IdStringPtr getBaseViewName() const override { return "CControl"; }
    VSTGUI::CView* create(const VSTGUI::UIAttributes&, const VSTGUI::IUIDescription*) const override
    {
        return new ProbeView(VSTGUI::CRect(0, 0, 40, 40));
    }
};

// Edit controller with four parameters; its editor comes from a UI description, and as the
// editor's delegate it supplies the context menu.
class TestController : public Vst::EditControllerEx1, public VSTGUI::VST3EditorDelegate
{
public:
    static FUnknown* createInstance(void*)
    {
        return static_cast<Vst::IEditController*>(new (std::nothrow) TestController);
    }

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        // A function-local static, so the creator registers once, on the first initialize, and
        // stays registered for every later editor.
        static ProbeViewCreator probeCreator;
        const tresult result = EditControllerEx1::initialize(context);
        if (result != kResultOk)
            return result;
        // Step count 0 makes each parameter continuous; Level is read-only, so only the
        // processor's output changes it.
        parameters.addParameter(STR16("Gain"), nullptr, 0, 0.5, Vst::ParameterInfo::kCanAutomate,
                                kParamGain);
        parameters.addParameter(STR16("Level"), nullptr, 0, 0.0, Vst::ParameterInfo::kIsReadOnly,
                                kParamLevel);
        parameters.addParameter(STR16("Probe"), nullptr, 0, 0.0, 0, kParamProbe);
        parameters.addParameter(STR16("Menu"), nullptr, 0, 0.0, 0, kParamMenu);
        return kResultOk;
    }

    tresult PLUGIN_API setComponentState(IBStream*) override { return kResultOk; }

    IPlugView* PLUGIN_API createView(FIDString name) override
    {
        if (name == nullptr || std::string(name) != Vst::ViewType::kEditor)
            return nullptr;
        auto* editor = new VSTGUI::VST3Editor(this, "view", "guitest.uidesc");
        // The menu offers only these zoom factors; at 1.5 the 320 by 200 editor the tests expect
        // becomes 480 by 300.
        editor->setAllowedZoomFactors({0.5, 1.0, 1.5});
        return editor;
    }

    // The context menu: two items and a submenu, each setting kParamMenu.
    VSTGUI::COptionMenu* createContextMenu(const VSTGUI::CPoint&, VSTGUI::VST3Editor*) override
    {
        // Built anew on each request: First, a separator, Second shown checked, then a More
        // submenu holding Nested.
        auto* menu = new VSTGUI::COptionMenu();
        menu->addEntry(menuItem("First", kMenuFirst));
        menu->addSeparator();
        auto* second = menuItem("Second", kMenuSecond);
        second->setChecked(true);
        menu->addEntry(second);
        auto* more = new VSTGUI::COptionMenu();
        more->addEntry(menuItem("Nested", kMenuNested));
        menu->addEntry(more, "More");
        // Drops the reference new gave; the More entry holds the submenu from here on.
        more->forget();
        return menu;
    }

private:
    // The action sets kParamMenu as one gesture, updating the controller's own value before
    // performEdit passes it on. The lambda keeps a raw controller pointer, so an item must not run
    // after its controller is gone.
    VSTGUI::CCommandMenuItem* menuItem(const char* title, double value)
    {
        auto* item = new VSTGUI::CCommandMenuItem(VSTGUI::CCommandMenuItem::Desc(title));
        Vst::EditController* controller = this;
        item->setActions(
            [controller, value](VSTGUI::CCommandMenuItem*)
            {
                controller->beginEdit(kParamMenu);
                controller->setParamNormalized(kParamMenu, value);
                controller->performEdit(kParamMenu, value);
                controller->endEdit(kParamMenu);
            });
        return item;
    }
};

const PFactoryInfo& factoryInfo()
{
    static const PFactoryInfo info("Fenrow Tests", "https://www.fenrow.example",
                                   "mailto:tests@fenrow.example", PFactoryInfo::kUnicode);
    return info;
}

} // namespace
} // namespace GuiTest
} // namespace Karsel

// The first call builds the factory and registers both classes under their IDs; each later call
// adds a reference to gPluginFactory and returns it.
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using namespace Steinberg;
    using namespace Karsel::GuiTest;
    if (gPluginFactory != nullptr)
    {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    auto* factory = new (std::nothrow) CPluginFactory(factoryInfo());
    if (factory == nullptr)
        return nullptr;
    gPluginFactory = factory;
    static const PClassInfo2 processor(kProcessorUID.toTUID(), PClassInfo::kManyInstances,
                                       kVstAudioEffectClass, "GuiTest", Vst::kDistributable, "Fx",
                                       nullptr, "1.0.0", kVstVersionString);
    static const PClassInfo2 controller(kControllerUID.toTUID(), PClassInfo::kManyInstances,
                                        kVstComponentControllerClass, "GuiTestController", 0,
                                        nullptr, nullptr, "1.0.0", kVstVersionString);
    factory->registerClass(&processor, TestProcessor::createInstance, nullptr);
    factory->registerClass(&controller, TestController::createInstance, nullptr);
    return factory;
}
