#pragma once

#include "../lib/cframe.h"
#include "../lib/controls/ccontrol.h"
#include "../lib/controls/icommandmenuitemtarget.h"
#include "../lib/cpoint.h"
#include "../lib/crect.h"
#include "../lib/vstguibase.h"
#include "../uidescription/icontroller.h"
#include "../uidescription/uidescription.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstplugview.h"
#include "public.sdk/source/vst/vstguieditor.h"

#include <map>
#include <string>
#include <vector>

namespace VSTGUI
{

class ParameterChangeListener;
class VST3Editor;

/** What a VST3Editor asks of its delegate: custom views, parameter lookup,
    open/close notification, the context menu and zoom changes. */
class IVST3EditorDelegate
{
public:
    virtual ~IVST3EditorDelegate() = default;

    /** create a custom view */
    virtual CView* createCustomView(UTF8StringPtr name, const UIAttributes& attributes,
                                    const IUIDescription* description, VST3Editor* editor) = 0;
    /** verify a view after it was created */
    virtual CView* verifyView(CView* view, const UIAttributes& attributes,
                              const IUIDescription* description, VST3Editor* editor) = 0;
    /** find the parameter at pos (frame coordinates) */
    virtual bool findParameter(const CPoint& pos, Steinberg::Vst::ParamID& paramID,
                               VST3Editor* editor) = 0;
    /** a private parameter is not exposed to the host */
    virtual bool isPrivateParameter(const Steinberg::Vst::ParamID paramID) = 0;
    /** called after the editor was opened */
    virtual void didOpen(VST3Editor* editor) = 0;
    /** called before the editor closes */
    virtual void willClose(VST3Editor* editor) = 0;
    /** the editor's context menu (one reference passes to the caller), or null */
    virtual COptionMenu* createContextMenu(const CPoint& pos, VST3Editor* editor) = 0;
    /** a sub controller for a view of the description, owned by the editor */
    virtual IController* createSubController(UTF8StringPtr name, const IUIDescription* description,
                                             VST3Editor* editor) = 0;
    /** called when the editor's zoom factor changed */
    virtual void onZoomChanged(VST3Editor* editor, double newZoom) = 0;
};

/** A delegate that adds nothing; derive and override what is needed. */
class VST3EditorDelegate : public IVST3EditorDelegate
{
public:
    CView* createCustomView(UTF8StringPtr /*name*/, const UIAttributes& /*attributes*/,
                            const IUIDescription* /*description*/, VST3Editor* /*editor*/) override
    {
        return nullptr;
    }
    CView* verifyView(CView* view, const UIAttributes& /*attributes*/,
                      const IUIDescription* /*description*/, VST3Editor* /*editor*/) override
    {
        return view;
    }
    bool findParameter(const CPoint& /*pos*/, Steinberg::Vst::ParamID& /*paramID*/,
                       VST3Editor* /*editor*/) override
    {
        return false;
    }
    bool isPrivateParameter(const Steinberg::Vst::ParamID /*paramID*/) override { return false; }
    void didOpen(VST3Editor* /*editor*/) override {}
    void willClose(VST3Editor* /*editor*/) override {}
    COptionMenu* createContextMenu(const CPoint& /*pos*/, VST3Editor* /*editor*/) override
    {
        return nullptr;
    }
    IController* createSubController(UTF8StringPtr /*name*/, const IUIDescription* /*description*/,
                                     VST3Editor* /*editor*/) override
    {
        return nullptr;
    }
    void onZoomChanged(VST3Editor* /*editor*/, double /*newZoom*/) override {}
};

/** The editor of a VST3 plug-in built from a template of a UI description.
    Controls are bound to the controller's parameters by their control tags. */
class VST3Editor : public Steinberg::Vst::VSTGUIEditor,
                   public Steinberg::Vst::IParameterFinder,
                   public IController,
                   public IMouseObserver,
                   public CommandMenuItemTargetAdapter,
                   public Steinberg::IPlugViewContentScaleSupport
{
public:
    VST3Editor(Steinberg::Vst::EditController* controller, UTF8StringPtr templateName,
               UTF8StringPtr xmlFile);
    VST3Editor(UIDescription* desc, Steinberg::Vst::EditController* controller,
               UTF8StringPtr templateName, UTF8StringPtr xmlFile = nullptr);

    bool exchangeView(UTF8StringPtr templateName);

    bool setEditorSizeConstrains(const CPoint& newMinimumSize, const CPoint& newMaximumSize);
    void getEditorSizeConstrains(CPoint& minimumSize, CPoint& maximumSize) const;
    /** asks the host to resize the window to newSize (pixels) */
    bool requestResize(const CPoint& newSize);

    /** sets the user zoom; with an open window the frame is scaled by zoom times the
        content scale factor and the host is asked for the new window size */
    void setZoomFactor(double factor);
    double getZoomFactor() const { return zoomFactor; }

    void setAllowedZoomFactors(std::vector<double> zoomFactors)
    {
        allowedZoomFactors = std::move(zoomFactors);
    }

    /** sets the delegate; no reference is taken */
    void setDelegate(IVST3EditorDelegate* delegate);
    IVST3EditorDelegate* getDelegate() const;
    UIDescription* getUIDescription() const;

    DELEGATE_REFCOUNT(Steinberg::Vst::VSTGUIEditor)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

protected:
    ~VST3Editor() override;
    void init();
    double getAbsScaleFactor() const;
    ParameterChangeListener* getParameterChangeListener(int32_t tag) const;
    void recreateView();

    bool PLUGIN_API open(void* parent, const PlatformType& type) override;
    void PLUGIN_API close() override;

    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    bool beforeSizeChange(const CRect& newSize, const CRect& oldSize) override;

    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

    // IController: custom views from the delegate, controls bound as they are made
    CView* createView(const UIAttributes& attributes, const IUIDescription* description) override;
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override;
    IController* createSubController(UTF8StringPtr name,
                                     const IUIDescription* description) override;

    // IParameterFinder (pixel coordinates of the window)
    Steinberg::tresult PLUGIN_API findParameter(Steinberg::int32 xPos, Steinberg::int32 yPos,
                                                Steinberg::Vst::ParamID& resultTag) override;

    // IControlListener
    void valueChanged(CControl* pControl) override;
    void controlBeginEdit(CControl* pControl) override;
    void controlEndEdit(CControl* pControl) override;
    void controlTagWillChange(CControl* pControl) override;
    void controlTagDidChange(CControl* pControl) override;

    // IMouseObserver
    void onMouseEntered(CView* /*view*/, CFrame* /*frame*/) override {}
    void onMouseExited(CView* /*view*/, CFrame* /*frame*/) override {}
    void onMouseEvent(MouseEvent& event, CFrame* frame) override;

    // CommandMenuItemTargetAdapter
    bool validateCommandMenuItem(CCommandMenuItem* item) override;
    bool onCommandMenuItemSelected(CCommandMenuItem* item) override;

    // IPlugViewContentScaleSupport
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    UIDescription* description{nullptr};
    IVST3EditorDelegate* delegate{nullptr};
    using ParameterChangeListenerMap = std::map<int32_t, ParameterChangeListener*>;
    ParameterChangeListenerMap paramChangeListeners;
    std::string viewName;
    std::string xmlFile;

    double contentScaleFactor{1.};
    double zoomFactor{1.};
    std::vector<double> allowedZoomFactors;

    CPoint minSize;
    CPoint maxSize;

private:
    /** the template's size at zoom 1 (content coordinates) */
    CPoint templateSize;
    bool inHostResize{false};
    bool inSizeRequest{false};

    void bindControl(CControl* control);
    void unbindAll();
    bool applyScaleToFrame();
    void readTemplateSize();
    bool isUsableScale(double scale) const;
    Steinberg::ViewRect scaledRect() const;
    bool findControlParameter(const CPoint& framePos, Steinberg::Vst::ParamID& resultTag);
};

} // namespace VSTGUI
