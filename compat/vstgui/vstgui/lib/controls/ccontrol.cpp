/*
 * CControl keeps a float value clamped to its min and max, and tells one primary listener plus a
 * list of sub-listeners about value changes, tag changes and edit gestures. Gestures are counted,
 * so only the outermost begin and end reach the listeners and the frame's editor, together with
 * the tag. Each constructor registers a per-instance event handler that can reset the control to
 * its default value on a press. The wheel helper opens a gesture that a deferred call later
 * closes. The bitmap helper sets the frame height from the view.
 */
#include "ccontrol.h"
#include "../cframe.h"
#include <algorithm>
#include <cmath>

namespace VSTGUI
{

int32_t CControl::kZoomModifier = kShift;
int32_t CControl::kDefaultValueModifier = kControl;

CControl::CheckDefaultValueEventFuncT CControl::CheckDefaultValueEventFunc =
    CControl::checkDefaultValueOnModifierClick;

// The modifier state is compared for equality, not tested as a bit. Holding any further modifier
// alongside kDefaultValueModifier therefore fails the check.
bool CControl::checkDefaultValueOnModifierClick(CControl*, MouseDownEvent& event)
{
    const auto state = buttonStateFromMouseEvent(event);
    return state.isLeftButton() && state.getModifierState() == kDefaultValueModifier;
}

void CControl::DefaultValueHandler::viewOnEvent(CView* view, Event& event)
{
    // Assigning an empty function to CheckDefaultValueEventFunc turns the reset off for every
    // control.
    if (event.type != EventType::MouseDown || !CheckDefaultValueEventFunc)
        return;
    // The handler is only registered by CControl's constructors, which is what makes this cast
    // hold.
    auto control = static_cast<CControl*>(view);
    auto& mouseDownEvent = castMouseDownEvent(event);
    if (!CheckDefaultValueEventFunc(control, mouseDownEvent))
        return;
    const auto defaultValue = control->getDefaultValue();
    // When the value already equals the default, nothing is set or notified, but the press is
    // still consumed.
    if (defaultValue != control->getValue())
    {
        control->beginEdit();
        control->setValue(defaultValue);
        control->valueChanged();
        control->endEdit();
        control->invalid();
    }
    mouseDownEvent.consumed = true;
    // Ignoring the follow-up move and up events keeps a drag that starts with this press from
    // changing the value that was just reset.
    mouseDownEvent.ignoreFollowUpMoveAndUpEvents(true);
}

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* pBackground)
    : CView(size), listener(listener), tag(tag)
{
    setTransparency(false);
    setMouseEnabled(true);
    if (pBackground)
        setBackground(pBackground);
    registerViewEventListener(&defaultValueHandler);
}

// Value fields are copied, but the edit count starts at zero and the sub-listener list starts
// empty. The copy registers its own handler member.
CControl::CControl(const CControl& c)
    : CView(c), listener(c.listener), tag(c.tag), value(c.value), oldValue(c.oldValue),
      defaultValue(c.defaultValue), vmin(c.vmin), vmax(c.vmax), wheelInc(c.wheelInc), editing(0)
{
    registerViewEventListener(&defaultValueHandler);
}

CControl::~CControl() noexcept = default;

// Only clamping happens here. Callers must call valueChanged and invalid themselves, as the knob
// code does.
void CControl::setValue(float val)
{
    // a value that is not a number is no value: keep the current one
    if (std::isnan(val))
        return;
    // For example, with min 0 and max 1, setting 1.5 stores 1.
    if (val < getMin())
        val = getMin();
    else if (val > getMax())
        val = getMax();
    value = val;
}

void CControl::setValueNormalized(float val)
{
    // Unlike setValue, NaN here becomes 0, which moves the value to the minimum. For example, with
    // min -12, max 12 and val 0.25, the call is setValue(24*0.25-12), which is -6.
    if (std::isnan(val))
        val = 0.f;
    if (val > 1.f)
        val = 1.f;
    else if (val < 0.f)
        val = 0.f;
    setValue(getRange() * val + getMin());
}

float CControl::getValueNormalized() const
{
    const auto range = getRange();
    // A zero range returns 0 instead of dividing by zero.
    if (range == 0.f)
        return 0.f;
    return (value - getMin()) / range;
}

void CControl::bounceValue()
{
    // setMin and setMax only store the bounds. This re-clamps a value they left outside the range.
    if (value > getMax())
        value = getMax();
    else if (value < getMin())
        value = getMin();
}

void CControl::setTag(int32_t val)
{
    if (listener)
        listener->controlTagWillChange(this);
    // Iterating over a copy lets a listener unregister itself during the callback without
    // invalidating the loop.
    auto subs = subListeners;
    for (auto sub : subs)
        sub->controlTagWillChange(this);
    tag = val;
    if (listener)
        listener->controlTagDidChange(this);
    for (auto sub : subs)
        sub->controlTagDidChange(this);
}

void CControl::beginEdit()
{
    ++editing;
    // Only the change of the count from 0 to 1 notifies. The order is listener, sub-listeners,
    // then the editor with the tag.
    if (editing != 1)
        return;
    if (listener)
        listener->controlBeginEdit(this);
    auto subs = subListeners;
    for (auto sub : subs)
        sub->controlBeginEdit(this);
    if (auto frame = getFrame())
    {
        if (auto editor = frame->getEditor())
            editor->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    // an end without a begin is ignored rather than unbalancing the count
    if (editing <= 0)
        return;
    // Only the change of the count from 1 to 0 notifies, in the reverse order of beginEdit: editor
    // first, then listener, then sub-listeners.
    --editing;
    if (editing != 0)
        return;
    if (auto frame = getFrame())
    {
        if (auto editor = frame->getEditor())
            editor->endEdit(tag);
    }
    if (listener)
        listener->controlEndEdit(this);
    auto subs = subListeners;
    for (auto sub : subs)
        sub->controlEndEdit(this);
}

void CControl::registerControlListener(IControlListener* l)
{
    // Null and duplicate listeners are ignored.
    if (l && std::find(subListeners.begin(), subListeners.end(), l) == subListeners.end())
        subListeners.push_back(l);
}

void CControl::unregisterControlListener(IControlListener* l)
{
    // Erase-remove drops every copy of l. An unknown l leaves the list unchanged.
    subListeners.erase(std::remove(subListeners.begin(), subListeners.end(), l),
                       subListeners.end());
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged(this);
    auto subs = subListeners;
    for (auto sub : subs)
        sub->valueChanged(this);
}

bool CControl::isDirty() const
{
    return getOldValue() != value || CView::isDirty();
}

void CControl::setDirty(bool val)
{
    CView::setDirty(val);
    // Marking dirty forces oldValue to differ from value: -1 normally, or 0 when the value is
    // itself -1. For example, value 0.5 gives oldValue -1. Clearing dirty syncs oldValue to value,
    // so isDirty then depends on CView alone.
    if (val)
        setOldValue(value != -1.f ? -1.f : 0.f);
    else
        setOldValue(value);
}

bool CControl::getFocusPath(CGraphicsPath&)
{
    return false;
}

void CMouseWheelEditingSupport::onMouseWheelEditing(CControl* control)
{
    // A control that is already in a gesture gets no second one.
    if (!control || control->isEditing())
        return;
    control->beginEdit();
    // The shared pointer in the lambda keeps the control alive until the deferred close runs. The
    // close only ends the gesture if one is still open.
    SharedPointer<CControl> keep(control);
    auto close = [keep]()
    {
        if (keep->isEditing())
            keep->endEdit();
    };
    // With a frame, the close is deferred until the current event finishes. Without one, it runs
    // at once.
    if (auto frame = control->getFrame())
        frame->doAfterEventProcessing(close);
    else
        close();
}

void IMultiBitmapControl::autoComputeHeightOfOneImage()
{
    // This cross-casts from the mixin to CView. When the object is not a view, the height stays as
    // it was.
    if (auto view = dynamic_cast<CView*>(this))
        heightOfOneImage = view->getViewSize().getHeight();
}

} // namespace VSTGUI
