// Steinberg::Vst::VSTGUIEditor: the plug-in view that hosts a VSTGUI frame.
// Its source (vstguieditor.cpp) also holds the module's GUI start-up and
// shut-down.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguibase.h"

namespace Steinberg
{
namespace Vst
{

/** Base class of an editor view built with the GUI library: ties the SDK's
    EditorView (the host's IPlugView) to a frame. */
class VSTGUIEditor : public EditorView,
                     public VSTGUI::VSTGUIEditorInterface,
                     public VSTGUI::CBaseObject
{
public:
    VSTGUIEditor(void* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    /** Called when the editor is opened on a native parent window. */
    virtual bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType =
                                                   VSTGUI::PlatformType::kDefaultNative) = 0;
    /** Called when the editor is closed. */
    virtual void PLUGIN_API close() = 0;

    /** Sets the idle rate controlling the parameter update rate. */
    void setIdleRate(int32 millisec);

    //---from CBaseObject: the GUI library's references are the SDK object's references
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    void forget() override { EditorView::release(); }
    void remember() override { EditorView::addRef(); }

    //---from IPlugView
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    tresult PLUGIN_API onSize(ViewRect* newSize) override;

    //---from VSTGUIEditorInterface
    void beginEdit(VSTGUI::int32_t index) override;
    void endEdit(VSTGUI::int32_t index) override;
    /** the knob mode the host chose through IEditController2::setKnobMode */
    VSTGUI::int32_t getKnobMode() const override;

    OBJ_METHODS(VSTGUIEditor, EditorView)
    DEFINE_INTERFACES
    END_DEFINE_INTERFACES(EditorView)
    REFCOUNT_METHODS(EditorView)

protected:
    //---from IPlugView
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyMsg, int16 modifiers) override;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyMsg, int16 modifiers) override;
    tresult PLUGIN_API onWheel(float distance) override;
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override;

    int32 idleRate{100};
};

} // namespace Vst
} // namespace Steinberg
