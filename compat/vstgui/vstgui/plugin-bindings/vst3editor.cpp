/*
 * Connects the views of a UI description to a VST3 edit controller's parameters and to the host's
 * plug-view calls. On open, VST3Editor creates the template's view, and verifyView binds each
 * tagged control that reports to the editor to a ParameterChangeListener, one per tag in
 * paramChangeListeners. That listener pushes parameter changes into its controls, and
 * valueChanged, controlBeginEdit and controlEndEdit route the user's edits back through it. Window
 * size is the template size times zoom times content scale; the inHostResize and inSizeRequest
 * flags stop the host from being asked again while a resize is already under way. A right click
 * builds a context menu, handed to the host's menu when IComponentHandler3 supplies one and
 * otherwise popped up by the editor itself.
 */
#include "vst3editor.h"

#include "../lib/controls/coptionmenu.h"
#include "../lib/controls/cparamdisplay.h"
#include "../lib/controls/ctextlabel.h"
#include "../lib/cviewcontainer.h"
#include "../lib/events.h"
#include "../uidescription/uiattributes.h"
#include "../uidescription/uidescription.h"
#include "base/source/fstring.h"
#include "base/source/updatehandler.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#if SMTG_OS_LINUX
#include "../lib/platform/linux/x11platformwindow.h"
#include "x11runloop.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <list>

namespace VSTGUI
{

//------------------------------------------------------------------------
/** Keeps the controls of one control tag and the controller's parameter of
    that ID in step: a dependent of the parameter, so a changed parameter
    value reaches the controls, and the road of the controls' edits back to
    the controller. */
class ParameterChangeListener : public Steinberg::FObject
{
public:
    // The constructor takes a reference on the parameter and registers as its dependent so
    // update() hears of changes. A null parameter is allowed: the tag then serves as the ID, and
    // the controls only follow each other.
    ParameterChangeListener(Steinberg::Vst::EditController* editController,
                            Steinberg::Vst::Parameter* parameter, int32_t tag)
        : editController(editController), parameter(parameter), tag(tag)
    {
        if (parameter)
        {
            parameter->addRef();
            parameter->addDependent(this);
        }
    }

    // The destructor detaches the displays' text callbacks first, since they capture this
    // listener. It then undoes the constructor: it removes itself as dependent and releases its
    // reference.
    ~ParameterChangeListener() override
    {
        for (const auto& control : controls)
            stopShowingParameterText(control.get());
        if (parameter)
        {
            parameter->removeDependent(this);
            parameter->release();
        }
    }

    /** adds the control (once) and gives it the parameter's state; attributes applied
        after an earlier binding (a label's title, say) are overwritten again */
    void addControl(CControl* control)
    {
        // The containment check keeps a control from being listed twice, so the text callback is
        // set only once per control.
        if (!containsControl(control))
        {
            controls.emplace_back(control);
            showParameterText(control);
        }
        // Without a parameter, the first bound control's value spreads to the rest. For example, a
        // second slider joining a tag whose first knob is at 0.3 is set to 0.3.
        if (parameter)
            updateControlValue(editController->getParamNormalized(getParameterID()));
        else
            updateControlValue(controls.front()->getValueNormalized());
    }

    void removeControl(CControl* control)
    {
        // Removing a control that is not bound is a no-op.
        if (!containsControl(control))
            return;
        stopShowingParameterText(control);
        // Matching is by raw pointer. Dropping the SharedPointer gives up this listener's
        // reference to the control.
        controls.remove_if([control](const SharedPointer<CControl>& c)
                           { return c.get() == control; });
    }

    bool containsControl(CControl* control) const
    {
        return std::any_of(controls.begin(), controls.end(),
                           [control](const SharedPointer<CControl>& c)
                           { return c.get() == control; });
    }

    bool empty() const { return controls.empty(); }

    // Only kChanged messages act. The value is re-read from the controller, so the message carries
    // no value.
    void PLUGIN_API update(FUnknown* /*changedUnknown*/, Steinberg::int32 message) override
    {
        if (message == IDependent::kChanged && parameter)
            updateControlValue(editController->getParamNormalized(getParameterID()));
    }

    // Without a parameter, the tag is the ID. For example, tag 12 gives ParamID 12.
    Steinberg::Vst::ParamID getParameterID() const
    {
        if (parameter)
            return parameter->getInfo().id;
        return static_cast<Steinberg::Vst::ParamID>(tag);
    }

    Steinberg::Vst::Parameter* getParameter() const { return parameter; }

    void beginEdit()
    {
        if (parameter)
            editController->beginEdit(getParameterID());
    }

    void endEdit()
    {
        if (parameter)
            editController->endEdit(getParameterID());
    }

    // With a parameter, the controller stores the value first. Only on kResultTrue is the value
    // read back from the controller sent to the host, so the host gets what the controller holds,
    // not the raw control value.
    void performEdit(Steinberg::Vst::ParamValue value)
    {
        if (!parameter)
        {
            // Controls of a tag without a parameter only follow each other.
            updateControlValue(value);
            return;
        }
        const auto id = getParameterID();
        if (editController->setParamNormalized(id, value) == Steinberg::kResultTrue)
            editController->performEdit(id, editController->getParamNormalized(id));
    }

    /** true while the controls are being set from the parameter */
    bool isUpdating() const { return updating; }

    OBJ_METHODS(ParameterChangeListener, Steinberg::FObject)

private:
    /** a parameter display shows the parameter's own text for its value, as
        the controller formats it ("+6 dB", a list entry), not the number */
    void showParameterText(CControl* control)
    {
        // Only parameter displays bound to a real parameter get the callback.
        auto* display = dynamic_cast<CParamDisplay*>(control);
        if (!display || !parameter)
            return;
        // The lambda captures this, which is why removeControl and the destructor must clear it
        // again.
        display->setValueToStringFunction2([this](float value, std::string& result, CParamDisplay*)
                                           { return convertValueToString(value, result); });
    }

    /** the display may outlive the binding: it no longer asks this listener */
    void stopShowingParameterText(CControl* control)
    {
        // Uses the same conditions as showParameterText, so it clears only callbacks this listener
        // installed.
        if (auto* display = dynamic_cast<CParamDisplay*>(control); display && parameter)
            display->setValueToStringFunction2(nullptr);
    }

    // Returns false when there is no parameter or the controller has no string for the value.
    bool convertValueToString(float value, std::string& result) const
    {
        if (!parameter)
            return false;
        const auto id = getParameterID();
        // stepped parameters' controls hold plain values
        Steinberg::Vst::ParamValue normalized = value;
        // Controls of stepped parameters are given plain values by updateControlValue, so the
        // value is turned back into a normalized one before the controller formats it.
        if (parameter->getInfo().stepCount)
            normalized = editController->plainParamToNormalized(id, value);
        Steinberg::Vst::String128 utf16{};
        if (editController->getParamStringByValue(id, normalized, utf16) != Steinberg::kResultTrue)
            return false;
        Steinberg::String text(utf16);
        text.toMultiByte(Steinberg::kCP_Utf8);
        // A null text8 becomes an empty string instead of being assigned.
        result = text.text8() ? text.text8() : "";
        return true;
    }

    // Sets every bound control from a normalized value. Range and default are written only when a
    // parameter exists, and a read-only parameter disables the mouse. The updating flag spans the
    // whole loop so that valueChanged ignores the callbacks these setters cause.
    void updateControlValue(Steinberg::Vst::ParamValue value)
    {
        updating = true;
        bool mouseEnabled = true;
        bool isStepCount = false;
        Steinberg::Vst::ParamValue defaultValue = 0.5;
        float minValue = 0.f;
        float maxValue = 1.f;
        if (parameter)
        {
            const auto& info = parameter->getInfo();
            defaultValue = info.defaultNormalizedValue;
            if (info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly)
                mouseEnabled = false;
            // For stepped parameters the value, the default and both ends of the range are mapped
            // to plain values. The range is whatever normalized 0 and 1 map to, so the controls
            // work in the parameter's own units.
            if (info.stepCount)
            {
                // Stepped parameters show their plain values, as the library does.
                isStepCount = true;
                value = parameter->toPlain(value);
                defaultValue = parameter->toPlain(defaultValue);
                minValue = static_cast<float>(parameter->toPlain(0.));
                maxValue = static_cast<float>(parameter->toPlain(1.));
            }
        }
        // Keep the controls alive while they are touched: a redraw may remove views.
        const auto current = controls;
        for (const auto& c : current)
        {
            c->setMouseEnabled(mouseEnabled);
            if (parameter)
            {
                c->setMin(minValue);
                c->setMax(maxValue);
                c->setDefaultValue(static_cast<float>(defaultValue));
            }
            // Text labels get the controller's string instead of a value. A stepped value was made
            // plain above, so it is normalized again before formatting.
            if (auto* label = dynamic_cast<CTextLabel*>(c.get()); label && parameter)
            {
                const auto normValue = isStepCount ? parameter->toNormalized(value) : value;
                Steinberg::Vst::String128 utf16{};
                if (editController->getParamStringByValue(getParameterID(), normValue, utf16) ==
                    Steinberg::kResultTrue)
                {
                    Steinberg::String text(utf16);
                    text.toMultiByte(Steinberg::kCP_Utf8);
                    label->setText(text.text8());
                }
            }
            else if (isStepCount)
            {
                c->setValue(static_cast<float>(value));
            }
            else
            {
                c->setValueNormalized(static_cast<float>(value));
            }
            // Marks the control for redraw after its value or text changed.
            c->invalid();
        }
        updating = false;
    }

    // Not reference-counted here; the controller must outlive the listener.
    Steinberg::Vst::EditController* editController;
    // Holds the reference taken in the constructor; may be null.
    Steinberg::Vst::Parameter* parameter;
    int32_t tag;
    // Holds shared references, so bound controls stay alive as long as they are bound.
    std::list<SharedPointer<CControl>> controls;
    bool updating{false};
};

namespace
{

//------------------------------------------------------------------------
/** A host context-menu target that runs one command item of our menu. */
class ContextMenuTarget : public Steinberg::FObject, public Steinberg::Vst::IContextMenuTarget
{
public:
    // The SharedPointer keeps the command item alive for as long as the host keeps this target.
    explicit ContextMenuTarget(CCommandMenuItem* item) : item(item) {}

    // The host's tag is ignored, because each target is tied to exactly one item.
    Steinberg::tresult PLUGIN_API executeMenuItem(Steinberg::int32 /*tag*/) override
    {
        item->execute();
        return Steinberg::kResultTrue;
    }

    OBJ_METHODS(ContextMenuTarget, Steinberg::FObject)
    FUNKNOWN_METHODS(Steinberg::Vst::IContextMenuTarget, Steinberg::FObject)

private:
    SharedPointer<CCommandMenuItem> item;
};

//------------------------------------------------------------------------
void copyTitle(const UTF8String& title, Steinberg::Vst::String128 name)
{
    Steinberg::String text(title.data());
    text.toWideString(Steinberg::kCP_Utf8);
    text.copyTo16(name, 0, 127);
}

/** Puts the entries of menu into the host's menu: submenus as groups, separators,
    and command items with a target that runs them. */
void addMenuToHostMenu(COptionMenu* menu, Steinberg::Vst::IContextMenu* hostMenu)
{
    using Item = Steinberg::Vst::IContextMenuItem;
    for (const auto& entry : menu->getItemList())
    {
        auto* commandItem = entry.cast<CCommandMenuItem>();
        // Validated before its checked and enabled state is read below, so the host's flags match
        // the current state.
        if (commandItem)
            commandItem->validate();

        Item item{};
        copyTitle(entry->getTitle(), item.name);
        item.tag = entry->getTag();
        // A submenu becomes a group start, its entries (recursively), then a group end with the
        // same title and tag. Group markers get no target.
        if (auto* submenu = entry->getSubmenu())
        {
            item.flags = Item::kIsGroupStart;
            hostMenu->addItem(item, nullptr);
            addMenuToHostMenu(submenu, hostMenu);
            item.flags = Item::kIsGroupEnd;
            hostMenu->addItem(item, nullptr);
        }
        else if (entry->isSeparator())
        {
            item.flags = Item::kIsSeparator;
            hostMenu->addItem(item, nullptr);
        }
        else if (commandItem)
        {
            if (entry->isChecked())
                item.flags |= Item::kIsChecked;
            if (!entry->isEnabled())
                item.flags |= Item::kIsDisabled;
            // owned adopts the new object's only reference, which ends with this iteration. The
            // target then lives only as long as the host menu keeps a reference to it.
            auto target = Steinberg::owned(new ContextMenuTarget(commandItem));
            hostMenu->addItem(item, target);
        }
    }
}

// No window grows beyond this many pixels a side; it also keeps every size well
// inside the host's 32-bit rectangles.
constexpr double kMaxWindowPixels = 16384.;

// Reads "x,y", for example "400,300" as (400, 300): strtod reads x from the start and y after the
// comma. Negative values, values above kMaxWindowPixels, and NaN (which fails every comparison)
// are refused, and point is left unchanged.
bool parseSize(const std::string& text, CPoint& point)
{
    const auto sep = text.find(',');
    if (sep == std::string::npos)
        return false;
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    const double y = std::strtod(text.c_str() + sep + 1, &end);
    if (!(x >= 0. && x <= kMaxWindowPixels && y >= 0. && y <= kMaxWindowPixels))
        return false;
    point = CPoint(x, y);
    return true;
}

} // namespace

//------------------------------------------------------------------------
VST3Editor::VST3Editor(Steinberg::Vst::EditController* controller, UTF8StringPtr templateName,
                       UTF8StringPtr inXmlFile)
    : VSTGUIEditor(controller), delegate(dynamic_cast<IVST3EditorDelegate*>(controller))
{
    // The editor creates the description itself and drops it with forget in the destructor.
    description = new UIDescription(inXmlFile ? inXmlFile : "");
    viewName = templateName ? templateName : "";
    xmlFile = inXmlFile ? inXmlFile : "";
    init();
}

VST3Editor::VST3Editor(UIDescription* desc, Steinberg::Vst::EditController* controller,
                       UTF8StringPtr templateName, UTF8StringPtr inXmlFile)
    : VSTGUIEditor(controller), delegate(dynamic_cast<IVST3EditorDelegate*>(controller))
{
    description = desc;
    // Takes its own reference on a supplied description, balancing the forget in the destructor.
    if (description)
        description->remember();
    viewName = templateName ? templateName : "";
    xmlFile = inXmlFile ? inXmlFile : "";
    init();
}

// Closes first, so the delegate hears willClose and the frame is released. The second unbindAll is
// harmless on an empty map.
VST3Editor::~VST3Editor()
{
    if (frame)
        close();
    unbindAll();
    if (description)
        description->forget();
}

// If parsing fails, templateSize and rect keep their defaults.
void VST3Editor::init()
{
    // Parameters reach their dependents only through the SDK's update handler.
    Steinberg::UpdateHandler::instance();
    if (!description || !description->parse())
        return;
    readTemplateSize();
    rect = scaledRect();
}

// size sets the template size and both limits. minSize and maxSize, read afterwards, override the
// limits. For example, size "400,300" with maxSize "800,600" gives a minimum of 400x300 and a
// maximum of 800x600. Unparsable text leaves the earlier value.
void VST3Editor::readTemplateSize()
{
    const auto* attributes = description->getViewAttributes(viewName.c_str());
    if (!attributes)
        return;
    if (const auto* sizeText = attributes->getAttributeValue("size"))
    {
        CPoint size;
        if (parseSize(*sizeText, size))
        {
            templateSize = size;
            minSize = size;
            maxSize = size;
        }
    }
    if (const auto* minText = attributes->getAttributeValue("minSize"))
        parseSize(*minText, minSize);
    if (const auto* maxText = attributes->getAttributeValue("maxSize"))
        parseSize(*maxText, maxSize);
}

Steinberg::tresult PLUGIN_API VST3Editor::queryInterface(const Steinberg::TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, Steinberg::IPlugViewContentScaleSupport::iid,
                    Steinberg::IPlugViewContentScaleSupport)
    QUERY_INTERFACE(iid, obj, Steinberg::Vst::IParameterFinder::iid,
                    Steinberg::Vst::IParameterFinder)
    return VSTGUIEditor::queryInterface(iid, obj);
}

void VST3Editor::setDelegate(IVST3EditorDelegate* newDelegate)
{
    delegate = newDelegate;
}

IVST3EditorDelegate* VST3Editor::getDelegate() const
{
    return delegate;
}

UIDescription* VST3Editor::getUIDescription() const
{
    return description;
}

// The two factors multiply. For example, zoom 1.5 on a content scale of 2 draws at 3.
double VST3Editor::getAbsScaleFactor() const
{
    return zoomFactor * contentScaleFactor;
}

// Rounds half up: a 333-pixel width at scale 1.5 is 499.5, which becomes 500.
Steinberg::ViewRect VST3Editor::scaledRect() const
{
    const double scale = getAbsScaleFactor();
    return Steinberg::ViewRect(
        0, 0, static_cast<Steinberg::int32>(std::floor(templateSize.x * scale + 0.5)),
        static_cast<Steinberg::int32>(std::floor(templateSize.y * scale + 0.5)));
}

// An unknown template is refused before any state changes. Otherwise the size is re-read, the view
// is rebuilt with fresh bindings, and the frame is resized to the new scaled size.
bool VST3Editor::exchangeView(UTF8StringPtr templateName)
{
    if (!templateName || !description || !description->getViewAttributes(templateName))
        return false;
    viewName = templateName;
    readTemplateSize();
    rect = scaledRect();
    if (frame)
    {
        recreateView();
        // The window takes the new template's size (the host is asked).
        const double scale = getAbsScaleFactor();
        frame->setSize(templateSize.x * scale, templateSize.y * scale);
    }
    return true;
}

bool VST3Editor::setEditorSizeConstrains(const CPoint& newMinimumSize, const CPoint& newMaximumSize)
{
    // Inverted limits are refused and the old ones kept. For example, a minimum width of 500 with
    // a maximum of 400 returns false.
    if (newMinimumSize.x > newMaximumSize.x || newMinimumSize.y > newMaximumSize.y)
        return false;
    minSize = newMinimumSize;
    maxSize = newMaximumSize;
    return true;
}

void VST3Editor::getEditorSizeConstrains(CPoint& minimumSize, CPoint& maximumSize) const
{
    minimumSize = minSize;
    maximumSize = maxSize;
}

// Succeeds only when a host plug frame exists and its resizeView returns kResultTrue.
bool VST3Editor::requestResize(const CPoint& newSize)
{
    if (!plugFrame)
        return false;
    // Rounded: a zoomed size may come out a hair below the whole pixel.
    Steinberg::ViewRect viewRect(0, 0, static_cast<Steinberg::int32>(std::lround(newSize.x)),
                                 static_cast<Steinberg::int32>(std::lround(newSize.y)));
    return plugFrame->resizeView(this, &viewRect) == Steinberg::kResultTrue;
}

// NaN and zero fail scale > 0 and infinity fails isfinite. For an 800-pixel-wide template, scale
// 20 gives 16000 and passes, while 21 gives 16800 and is refused.
bool VST3Editor::isUsableScale(double scale) const
{
    // A window beyond any screen (or an int32 overflow in the host's rectangle) is refused.
    return scale > 0. && std::isfinite(scale) && templateSize.x * scale <= kMaxWindowPixels &&
           templateSize.y * scale <= kMaxWindowPixels;
}

// Checks the zoom alone and combined with the content scale; the same factor is a no-op. If the
// host refuses the new window size, the old zoom returns. The delegate hears of the change only
// when it was kept on an open frame.
void VST3Editor::setZoomFactor(double factor)
{
    if (!isUsableScale(factor) || !isUsableScale(factor * contentScaleFactor) ||
        zoomFactor == factor)
        return;
    const double oldFactor = zoomFactor;
    zoomFactor = factor;
    if (frame && !applyScaleToFrame())
        zoomFactor = oldFactor; // the host refused the window size: keep the old zoom
    rect = scaledRect();
    if (frame && zoomFactor == factor && delegate)
        delegate->onZoomChanged(this, zoomFactor);
}

// Returns kInvalidArgument for an unusable scale, kResultOk when the scale is unchanged or
// applied, and kResultFalse when the host refused the window size and the old scale was restored.
Steinberg::tresult PLUGIN_API VST3Editor::setContentScaleFactor(ScaleFactor factor)
{
    if (!isUsableScale(factor) || !isUsableScale(factor * zoomFactor))
        return Steinberg::kInvalidArgument;
    if (contentScaleFactor == factor)
        return Steinberg::kResultOk;
    const double oldFactor = contentScaleFactor;
    contentScaleFactor = factor;
    if (frame && !applyScaleToFrame())
        contentScaleFactor = oldFactor;
    rect = scaledRect();
    return contentScaleFactor == factor ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

// Callers check frame first; the result is whatever setZoom reports.
bool VST3Editor::applyScaleToFrame()
{
    // The frame asks beforeSizeChange, which asks the host for the new window size.
    return frame->setZoom(getAbsScaleFactor());
}

// Returns the host's answer to the proposed size, so the frame can take or drop a size change.
bool VST3Editor::beforeSizeChange(const CRect& newSize, const CRect& /*oldSize*/)
{
    // A size the host gave us (onSize), or one we are asking for, needs no new request.
    if (inHostResize || inSizeRequest)
        return true;
    // Without a host window frame there is nobody to ask.
    if (!plugFrame)
        return true;
    // The flag stays set during the request, so a size change the host causes meanwhile passes
    // without a second request.
    inSizeRequest = true;
    const bool granted = requestResize(CPoint(newSize.getWidth(), newSize.getHeight()));
    inSizeRequest = false;
    return granted;
}

Steinberg::tresult PLUGIN_API VST3Editor::canResize()
{
    // The constraints may change while the editor lives; checkSizeConstraint keeps any
    // size the host proposes within them.
    return Steinberg::kResultTrue;
}

// The limits are scaled by the current scale. For example, min 400 and max 800 at scale 1.5 become
// 600 to 1200, so a proposed width of 1300 becomes 1200. left and top are kept and the result is
// always kResultTrue.
Steinberg::tresult PLUGIN_API VST3Editor::checkSizeConstraint(Steinberg::ViewRect* viewRect)
{
    if (!viewRect)
        return Steinberg::kInvalidArgument;
    const double scale = getAbsScaleFactor();
    const auto clampTo = [](double v, double lo, double hi)
    { return std::min(std::max(v, lo), hi); };
    const double width = clampTo(viewRect->getWidth(), minSize.x * scale, maxSize.x * scale);
    const double height = clampTo(viewRect->getHeight(), minSize.y * scale, maxSize.y * scale);
    viewRect->right = viewRect->left + static_cast<Steinberg::int32>(std::floor(width + 0.5));
    viewRect->bottom = viewRect->top + static_cast<Steinberg::int32>(std::floor(height + 0.5));
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API VST3Editor::onSize(Steinberg::ViewRect* newSize)
{
    if (!newSize)
        return Steinberg::kInvalidArgument;
    // Instead of adjusting a size that breaks the constraints, onSize refuses it with
    // kResultFalse.
    Steinberg::ViewRect constrained = *newSize;
    checkSizeConstraint(&constrained);
    if (constrained.getWidth() != newSize->getWidth() ||
        constrained.getHeight() != newSize->getHeight())
        return Steinberg::kResultFalse;
    // Marks the resize as the host's own, so beforeSizeChange does not ask the host again.
    inHostResize = true;
    const auto result = VSTGUIEditor::onSize(newSize);
    inHostResize = false;
    return result;
}

//------------------------------------------------------------------------
bool PLUGIN_API VST3Editor::open(void* parent, const PlatformType& type)
{
    // Only one frame at a time; without a description there is nothing to build.
    if (frame || !description)
        return false;
    SharedPointer<CView> view = owned(description->createView(viewName.c_str(), this));
    if (!view)
        return false;
    // A template without a usable size takes the created view's own size.
    if (templateSize.x <= 0. || templateSize.y <= 0.)
        templateSize = CPoint(view->getWidth(), view->getHeight());

    // The frame starts at the unscaled template size, and the zoom applied next scales it.
    frame = new CFrame(CRect(0, 0, templateSize.x, templateSize.y), this);
    frame->addView(view.take());
    frame->registerMouseObserver(this);
    // The host sized its window from getSize already: no request while opening.
    inHostResize = true;
    frame->setZoom(getAbsScaleFactor());
    inHostResize = false;
    rect = scaledRect();
#if SMTG_OS_LINUX
    // The X11 window runs its events and timers on the host's run loop,
    // which Linux hosts offer through their plug frame.
    auto runLoop = X11::VST3RunLoop::fromPlugFrame(plugFrame);
    // The X11 window is used only when the host's plug frame supplies a run loop and the parent is
    // an X11 window ID; otherwise the frame opens its default window.
    const bool opened = runLoop && type == PlatformType::kX11EmbedWindowID
                            ? frame->open(makeOwned<X11::PlatformWindow>(runLoop), parent, type)
                            : frame->open(parent, type);
#elif SMTG_OS_WINDOWS
    // The platform factory's window: the Win32 child window, which runs its
    // timers itself (SetTimer on the window), since a Windows host has no
    // run loop to offer (tests may install off-screen windows instead).
    const bool opened = type == PlatformType::kHWND && frame->open(parent, type);
#else
    const bool opened = frame->open(parent, type);
#endif
    if (!opened)
    {
        // No window: undo quietly, the delegate never heard of an open editor.
        unbindAll();
        frame->unregisterMouseObserver(this);
        auto* failedFrame = frame;
        // The pointer is cleared before close, so anything reached during close sees no open
        // frame.
        frame = nullptr;
        failedFrame->close();
        return false;
    }
    if (delegate)
        delegate->didOpen(this);
    return true;
}

void PLUGIN_API VST3Editor::close()
{
    if (!frame)
        return;
    // The delegate hears willClose while the controls are still bound.
    if (delegate)
        delegate->willClose(this);
    unbindAll();
    frame->unregisterMouseObserver(this);
    auto* oldFrame = frame;
    frame = nullptr;
    oldFrame->close();
}

void VST3Editor::recreateView()
{
    if (!frame)
        return;
    // Old bindings go first, since verifyView binds the controls of the new view as it is built.
    unbindAll();
    SharedPointer<CView> view = owned(description->createView(viewName.c_str(), this));
    if (!view)
        return;
    frame->removeAll();
    frame->addView(view.take());
    frame->invalid();
}

//------------------------------------------------------------------------
CView* VST3Editor::createView(const UIAttributes& attributes, const IUIDescription* desc)
{
    if (!delegate)
        return nullptr;
    // The delegate is asked only for views with a custom view name; everything else gets nullptr
    // here.
    const auto* customViewName = attributes.getAttributeValue(IUIDescription::kCustomViewName);
    return customViewName
               ? delegate->createCustomView(customViewName->c_str(), attributes, desc, this)
               : nullptr;
}

CView* VST3Editor::verifyView(CView* view, const UIAttributes& attributes,
                              const IUIDescription* desc)
{
    // The delegate may replace the view, so binding looks at the view it returns.
    if (delegate)
        view = delegate->verifyView(view, attributes, desc, this);
    // Controls the description gave to us (by their control tag) are bound to parameters.
    auto* control = dynamic_cast<CControl*>(view);
    // Only controls whose listener is this editor and whose tag is set are bound.
    if (control && control->getTag() != -1 && control->getListener() == this)
        bindControl(control);
    return view;
}

IController* VST3Editor::createSubController(UTF8StringPtr name, const IUIDescription* desc)
{
    return delegate ? delegate->createSubController(name, desc, this) : nullptr;
}

// Keeps one listener per tag, so two knobs with tag 5 share one listener and one parameter. The
// parameter is null when the controller has none for that ID. The map holds the listener's initial
// reference, which unbindAll releases.
void VST3Editor::bindControl(CControl* control)
{
    const auto tag = control->getTag();
    // Every negative tag is skipped here, although the lookup excludes only -1.
    if (tag < 0)
        return;
    if (auto* pcl = getParameterChangeListener(tag))
    {
        pcl->addControl(control);
        return;
    }
    auto* parameter =
        getController()
            ? getController()->getParameterObject(static_cast<Steinberg::Vst::ParamID>(tag))
            : nullptr;
    auto* pcl = new ParameterChangeListener(getController(), parameter, tag);
    paramChangeListeners.emplace(tag, pcl);
    pcl->addControl(control);
}

void VST3Editor::unbindAll()
{
    for (auto& entry : paramChangeListeners)
        entry.second->release();
    paramChangeListeners.clear();
}

ParameterChangeListener* VST3Editor::getParameterChangeListener(int32_t tag) const
{
    if (tag == -1)
        return nullptr;
    const auto it = paramChangeListeners.find(tag);
    return it != paramChangeListeners.end() ? it->second : nullptr;
}

void VST3Editor::beginEdit(int32_t /*index*/)
{
    // Edits arrive through the control listener; a tag is not always a parameter.
}

void VST3Editor::endEdit(int32_t /*index*/) {}

// Two guards: only changes made while the user edits are forwarded, and none while the listener
// itself is setting the controls.
void VST3Editor::valueChanged(CControl* pControl)
{
    // Only the user's edits go back to the controller, never our own updates.
    if (!pControl->isEditing())
        return;
    auto* pcl = getParameterChangeListener(pControl->getTag());
    if (!pcl || pcl->isUpdating())
        return;
    pcl->performEdit(static_cast<Steinberg::Vst::ParamValue>(pControl->getValueNormalized()));
}

void VST3Editor::controlBeginEdit(CControl* pControl)
{
    if (auto* pcl = getParameterChangeListener(pControl->getTag()))
        pcl->beginEdit();
}

void VST3Editor::controlEndEdit(CControl* pControl)
{
    if (auto* pcl = getParameterChangeListener(pControl->getTag()))
        pcl->endEdit();
}

// Before the tag changes, the control leaves the listener of its old tag; controlTagDidChange
// binds it under the new one.
void VST3Editor::controlTagWillChange(CControl* pControl)
{
    if (pControl->getTag() == -1 || pControl->getListener() != this)
        return;
    if (auto* pcl = getParameterChangeListener(pControl->getTag()))
        pcl->removeControl(pControl);
}

void VST3Editor::controlTagDidChange(CControl* pControl)
{
    if (pControl->getTag() == -1 || pControl->getListener() != this)
        return;
    bindControl(pControl);
}

//------------------------------------------------------------------------
bool VST3Editor::findControlParameter(const CPoint& framePos, Steinberg::Vst::ParamID& resultTag)
{
    // The topmost control under the point that takes the mouse and has a tag.
    std::function<CControl*(const CViewContainer&)> search =
        [&](const CViewContainer& container) -> CControl*
    {
        const auto& children = container.getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
        {
            CView* view = *it;
            if (!view->isVisible())
                continue;
            CPoint local(framePos);
            view->frameToLocal(local);
            if (!view->getViewSize().pointInside(local))
                continue;
            if (auto* inner = view->asViewContainer())
            {
                if (auto* control = search(*inner))
                    return control;
            }
            auto* control = dynamic_cast<CControl*>(view);
            if (control && control->getMouseEnabled() && control->getTag() != -1)
                return control;
            if (!view->getTransparency())
                return nullptr;
        }
        return nullptr;
    };
    auto* found = frame ? search(*frame) : nullptr;
    if (!found)
        return false;
    auto* pcl = getParameterChangeListener(found->getTag());
    // The control must be bound by this editor to a real parameter.
    if (!pcl || !pcl->containsControl(found) || !pcl->getParameter())
        return false;
    resultTag = pcl->getParameterID();
    return true;
}

Steinberg::tresult PLUGIN_API VST3Editor::findParameter(Steinberg::int32 xPos,
                                                        Steinberg::int32 yPos,
                                                        Steinberg::Vst::ParamID& resultTag)
{
    if (!frame)
        return Steinberg::kResultFalse;
    // Host coordinates are window pixels, which are the frame's coordinates.
    const CPoint where(xPos, yPos);
    Steinberg::Vst::ParamID pid = 0;
    if (findControlParameter(where, pid))
    {
        // A parameter the delegate marks private is not reported to the host, even though a
        // control was found.
        if (delegate && delegate->isPrivateParameter(pid))
            return Steinberg::kResultFalse;
        resultTag = pid;
        return Steinberg::kResultTrue;
    }
    // With no bound control under the point, the delegate may name a parameter, still subject to
    // the private check.
    if (delegate && delegate->findParameter(where, pid, this) && !delegate->isPrivateParameter(pid))
    {
        resultTag = pid;
        return Steinberg::kResultTrue;
    }
    return Steinberg::kResultFalse;
}

//------------------------------------------------------------------------
void VST3Editor::onMouseEvent(MouseEvent& event, CFrame* eventFrame)
{
    // Only a press of the right button alone opens the context menu.
    if (event.type != EventType::MouseDown || !event.buttonState.isRight() || !eventFrame)
        return;

    SharedPointer<COptionMenu> menu;
    if (delegate)
        menu = owned(delegate->createContextMenu(event.mousePosition, this));

    // Without a delegate menu, the zoom submenu gets a new menu of its own; otherwise it follows a
    // separator.
    if (!allowedZoomFactors.empty())
    {
        if (!menu)
            menu = makeOwned<COptionMenu>();
        else
            menu->addSeparator();
        auto zoomMenu = makeOwned<COptionMenu>();
        zoomMenu->setStyle(COptionMenu::kMultipleCheckStyle);
        int32_t zoomTag = 0;
        for (const auto factor : allowedZoomFactors)
        {
            if (!isUsableScale(factor) || factor > kMaxWindowPixels)
            {
                // Skipping a tag keeps each item's tag equal to its index in allowedZoomFactors.
                // For example, factors {1.0, 0, 2.0} give items tagged 0 and 2, which
                // onCommandMenuItemSelected uses as indices.
                ++zoomTag; // no item for a factor that cannot be used; the tags stay indices
                continue;
            }
            char title[32];
            // The percentage is truncated: 1.5 gives "150%" and 1.255 gives "125%".
            std::snprintf(title, sizeof(title), "%d%%", static_cast<int>(factor * 100.));
            auto item = zoomMenu->addEntry(new CCommandMenuItem(
                CCommandMenuItem::Desc(title, zoomTag++, this, "Zoom", title)));
            if (zoomFactor == factor)
                item->setChecked(true);
        }
        menu->addEntry("UI Zoom")->setSubmenu(zoomMenu);
    }

    // The frame's coordinates are the window's pixels, as the host expects them.
    const CPoint pixelPos(event.mousePosition);

    // Holds an interface only if the controller's component handler supports IComponentHandler3.
    Steinberg::FUnknownPtr<Steinberg::Vst::IComponentHandler3> handler3(
        getController() ? getController()->getComponentHandler() : nullptr);
    if (handler3)
    {
        Steinberg::Vst::ParamID paramID = 0;
        const bool paramFound = findParameter(static_cast<Steinberg::int32>(pixelPos.x),
                                              static_cast<Steinberg::int32>(pixelPos.y),
                                              paramID) == Steinberg::kResultTrue;
        // Passing the found parameter's ID lets the host add entries for that parameter; otherwise
        // null is passed.
        Steinberg::Vst::IContextMenu* hostMenu =
            handler3->createContextMenu(this, paramFound ? &paramID : nullptr);
        if (hostMenu)
        {
            if (menu)
                addMenuToHostMenu(menu, hostMenu);
            // The host menu is shown once the frame is done with this event.
            Steinberg::IPtr<Steinberg::Vst::IContextMenu> keep(hostMenu, false);
            eventFrame->doAfterEventProcessing(
                [keep, pixelPos]()
                {
                    keep->popup(static_cast<Steinberg::UCoord>(pixelPos.x),
                                static_cast<Steinberg::UCoord>(pixelPos.y));
                });
            event.consumed = true;
            return;
        }
    }

    // The editor's own popup is used only when the host supplied no menu and there is at least one
    // entry.
    if (menu && menu->getNbEntries() > 0)
    {
        // Keeps the frame alive until the deferred popup has run.
        SharedPointer<CFrame> keepFrame(eventFrame);
        const CPoint where(event.mousePosition);
        eventFrame->doAfterEventProcessing(
            [menu, keepFrame, where]()
            {
                menu->setStyle(COptionMenu::kPopupStyle | COptionMenu::kMultipleCheckStyle);
                menu->popup(keepFrame, where);
            });
        event.consumed = true;
    }
}

bool VST3Editor::validateCommandMenuItem(CCommandMenuItem* /*item*/)
{
    return false;
}

// Any item in the Zoom category is claimed, even when its tag is outside the list of factors.
bool VST3Editor::onCommandMenuItemSelected(CCommandMenuItem* item)
{
    if (!item || !item->isCommandCategory("Zoom"))
        return false;
    const auto index = item->getTag();
    if (index >= 0 && static_cast<size_t>(index) < allowedZoomFactors.size())
        setZoomFactor(allowedZoomFactors[static_cast<size_t>(index)]);
    return true;
}

} // namespace VSTGUI
