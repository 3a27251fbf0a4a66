/*
 * Gives every view its shared base behaviour: geometry with a separate mouse area, invalidation
 * that climbs to the parent, background choice, alpha, and attach and remove bookkeeping. Events
 * enter through dispatchEvent and go first to registered event listeners; unless one of them
 * consumes the event, it then goes to a typed handler that calls the onMouse virtuals and marks
 * the event consumed from their result. View listeners hear of deletion, attach, removal, size,
 * focus and mouse-enable changes, and each notification loops over a copy of the list, so a
 * listener may unregister itself from its callback. A redraw request only leaves a view that is
 * attached, visible and parented.
 */
#include "cview.h"
#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "iviewlistener.h"
#include <algorithm>

namespace VSTGUI
{
namespace
{

template <typename T> void removeFrom(std::vector<T*>& list, T* item)
{
    // Erase-remove drops every copy of item; an absent item changes nothing.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

const Event& noEvent()
{
    // One shared default event, built on first use.
    static Event e;
    return e;
}

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

// Only geometry, backgrounds, flags and alpha are copied; the listener lists, parent and attached
// state keep their member defaults.
CView::CView(const CView& v)
    : CBaseObject(), size(v.size), mouseableArea(v.mouseableArea), background(v.background),
      disabledBackground(v.disabledBackground), autosizeFlags(v.autosizeFlags),
      alphaValue(v.alphaValue), visible(v.visible), mouseEnabled(v.mouseEnabled),
      wantsFocusFlag(v.wantsFocusFlag), transparent(v.transparent)
{
}

CView::~CView() noexcept = default;

void CView::beforeDelete()
{
    auto listeners = viewListeners;
    for (auto listener : listeners)
        listener->viewWillDelete(this);
    // The lists are cleared after the notifications, so no listener is called again once the view
    // is going away.
    viewListeners.clear();
    viewEventListeners.clear();
}

void CView::draw(CDrawContext* pContext)
{
    if (auto bitmap = getDrawBackground())
        bitmap->draw(pContext, getViewSize());
    setDirty(false);
}

void CView::drawRect(CDrawContext* pContext, const CRect& /*updateRect*/)
{
    const auto oldAlpha = pContext->getGlobalAlpha();
    // Alpha multiplies with the context's current alpha, so a 0.5 view inside a 0.5 parent draws
    // at 0.25. The old alpha is restored afterwards for the drawing that follows.
    if (alphaValue != 1.f)
        pContext->setGlobalAlpha(oldAlpha * alphaValue);
    draw(pContext);
    pContext->setGlobalAlpha(oldAlpha);
    setDirty(false);
}

void CView::setDirty(bool val)
{
    // Hidden, detached or parentless views only record the flag.
    dirty = val;
    // the view's own area, in its parent's coordinates, goes to the parent
    if (val && isAttached() && isVisible() && parentView)
        parentView->invalidRect(getViewSize());
}

void CView::invalidRect(const CRect& rect)
{
    if (isAttached() && isVisible() && parentView)
        parentView->invalidRect(rect);
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    // Order matters because invalidRect does nothing while the view is invisible: the area is
    // invalidated before hiding and after showing.
    if (!state)
    {
        invalid();
        visible = false;
    }
    else
    {
        visible = true;
        invalid();
    }
}

void CView::dispatchEvent(Event& event)
{
    // a listener (the control's default-value reset, for one) may take the event first
    if (!viewEventListeners.empty())
    {
        // Holds a reference so that a listener releasing the view cannot destroy it during the
        // loop, and the list is copied so listeners may unregister while it runs.
        SharedPointer<CView> keepAlive(this);
        auto listeners = viewEventListeners;
        for (auto listener : listeners)
        {
            listener->viewOnEvent(this, event);
            // The first listener to consume the event stops both the remaining listeners and the
            // view's own handler.
            if (event.consumed)
                return;
        }
    }
    switch (event.type)
    {
    case EventType::MouseDown:
        onMouseDownEvent(castMouseDownEvent(event));
        break;
    case EventType::MouseMove:
        onMouseMoveEvent(castMouseMoveEvent(event));
        break;
    case EventType::MouseUp:
        onMouseUpEvent(castMouseUpEvent(event));
        break;
    case EventType::MouseCancel:
        onMouseCancelEvent(castMouseCancelEvent(event));
        break;
    case EventType::MouseEnter:
        onMouseEnterEvent(castMouseEnterEvent(event));
        break;
    case EventType::MouseExit:
        onMouseExitEvent(castMouseExitEvent(event));
        break;
    case EventType::MouseWheel:
        onMouseWheelEvent(castMouseWheelEvent(event));
        break;
    case EventType::ZoomGesture:
        onZoomGestureEvent(castZoomGestureEvent(event));
        break;
    case EventType::KeyDown:
    case EventType::KeyUp:
        onKeyboardEvent(castKeyboardEvent(event));
        break;
    case EventType::Unknown:
        break;
    }
}

void CView::onMouseDownEvent(MouseDownEvent& event)
{
    CPoint where(event.mousePosition);
    switch (onMouseDown(where, buttonStateFromMouseEvent(event)))
    {
    case kMouseEventHandled:
        event.consumed = true;
        break;
    // The event is consumed, and the move and up events that follow in this gesture are not
    // wanted.
    case kMouseDownEventHandledButDontNeedMovedOrUpEvents:
        event.consumed = true;
        event.ignoreFollowUpMoveAndUpEvents(true);
        break;
    default:
        break;
    }
}

void CView::onMouseMoveEvent(MouseMoveEvent& event)
{
    CPoint where(event.mousePosition);
    switch (onMouseMoved(where, buttonStateFromMouseEvent(event)))
    {
    case kMouseEventHandled:
        event.consumed = true;
        break;
    case kMouseMoveEventHandledButDontNeedMoreEvents:
        event.consumed = true;
        event.ignoreFollowUpMoveAndUpEvents(true);
        break;
    default:
        break;
    }
}

void CView::onMouseUpEvent(MouseUpEvent& event)
{
    CPoint where(event.mousePosition);
    if (onMouseUp(where, buttonStateFromMouseEvent(event)) == kMouseEventHandled)
        event.consumed = true;
}

void CView::onMouseCancelEvent(MouseCancelEvent& event)
{
    if (onMouseCancel() == kMouseEventHandled)
        event.consumed = true;
}

void CView::onMouseEnterEvent(MouseEnterEvent& event)
{
    CPoint where(event.mousePosition);
    if (onMouseEntered(where, buttonStateFromMouseEvent(event)) == kMouseEventHandled)
        event.consumed = true;
}

void CView::onMouseExitEvent(MouseExitEvent& event)
{
    CPoint where(event.mousePosition);
    if (onMouseExited(where, buttonStateFromMouseEvent(event)) == kMouseEventHandled)
        event.consumed = true;
}

void CView::onMouseWheelEvent(MouseWheelEvent&) {}
void CView::onZoomGestureEvent(ZoomGestureEvent&) {}
void CView::onKeyboardEvent(KeyboardEvent&) {}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseCancel()
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

bool CView::hitTest(const CPoint& where, const Event&)
{
    // Uses the mouse area, which can differ from the view size.
    return mouseableArea.pointInside(where);
}

void CView::setMouseEnabled(bool bEnable)
{
    if (mouseEnabled == bEnable)
        return;
    mouseEnabled = bEnable;
    auto listeners = viewListeners;
    for (auto listener : listeners)
        listener->viewOnMouseEnabled(this, bEnable);
    // Of the drawing done here, only the choice of the disabled background depends on this flag,
    // so without one no redraw is asked for.
    if (disabledBackground)
        invalid();
}

void CView::looseFocus()
{
    auto listeners = viewListeners;
    for (auto listener : listeners)
        listener->viewLostFocus(this);
}

void CView::takeFocus()
{
    auto listeners = viewListeners;
    for (auto listener : listeners)
        listener->viewTookFocus(this);
}

CFrame* CView::getFrame() const
{
    const CView* view = this;
    while (view->parentView)
        view = view->parentView;
    // Walks up to the root and returns null when the root is not a frame.
    return dynamic_cast<CFrame*>(const_cast<CView*>(view));
}

bool CView::attached(CView* parent)
{
    // A second attach is refused with false. The parent is set before the frame and listeners hear
    // of the attach, so they can already walk up from this view.
    if (attachedFlag)
        return false;
    parentView = parent;
    attachedFlag = true;
    if (auto frame = getFrame(); frame && frame != this)
        frame->onViewAdded(this);
    auto listeners = viewListeners;
    for (auto listener : listeners)
        listener->viewAttached(this);
    return true;
}

bool CView::removed(CView* /*parent*/)
{
    if (!attachedFlag)
        return false;
    // The frame is told while the view still counts as attached; parentView is kept.
    if (auto frame = getFrame(); frame && frame != this)
        frame->onViewRemoved(this);
    attachedFlag = false;
    auto listeners = viewListeners;
    for (auto listener : listeners)
        listener->viewRemoved(this);
    return true;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    if (parentView)
        return parentView->frameToLocal(point);
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (parentView)
        return parentView->localToFrame(point);
    return point;
}

void CView::setViewSize(const CRect& rect, bool doInvalid)
{
    if (rect == size)
        return;
    const CRect oldSize = size;
    // Invalidating both before and after the change repaints the old area and the new one.
    if (doInvalid)
        invalid();
    // The mouse area moves with the view and takes the new width and height. With size (10, 10,
    // 110, 30), mouse area (10, 10, 60, 30) and new rect (20, 10, 140, 30), the mouse area becomes
    // (20, 10, 140, 30).
    mouseableArea.offset(rect.left - size.left, rect.top - size.top);
    mouseableArea.right = mouseableArea.left + rect.getWidth();
    mouseableArea.bottom = mouseableArea.top + rect.getHeight();
    size = rect;
    if (doInvalid)
        invalid();
    auto listeners = viewListeners;
    for (auto listener : listeners)
        listener->viewSizeChanged(this, oldSize);
}

CRect CView::getVisibleViewSize() const
{
    CRect visibleSize(size);
    const CView* view = this;
    while (auto parent = view->parentView)
    {
        // Only the direct parent is considered, and only when it is a container; its extent,
        // mapped through the inverse of its transform, bounds the result.
        auto container = parent->asViewContainer();
        if (!container)
            break;
        // bound by the parent's extent, in the parent's child coordinates
        CRect parentArea(0., 0., parent->getWidth(), parent->getHeight());
        container->getTransform().inverse().transform(parentArea);
        visibleSize.bound(parentArea);
        break;
    }
    return visibleSize;
}

void CView::setBackground(CBitmap* newBackground)
{
    background = newBackground;
    setDirty(true);
}

CBitmap* CView::getBackground() const
{
    return background;
}

void CView::setDisabledBackground(CBitmap* newBackground)
{
    disabledBackground = newBackground;
    setDirty(true);
}

CBitmap* CView::getDisabledBackground() const
{
    return disabledBackground;
}

CBitmap* CView::getDrawBackground() const
{
    // The disabled bitmap is used only while mouse input is off and one has been set; otherwise
    // the normal background is returned, which may be null.
    if (!mouseEnabled && disabledBackground)
        return disabledBackground;
    return background;
}

void CView::setAlphaValue(float alpha)
{
    // The negated test also catches NaN, which becomes 0 like any negative value, and 1.5 becomes
    // 1. An unchanged value asks for no redraw.
    if (!(alpha >= 0.f))
        alpha = 0.f;
    if (alpha > 1.f)
        alpha = 1.f;
    if (alpha == alphaValue)
        return;
    alphaValue = alpha;
    setDirty(true);
}

void CView::registerViewListener(IViewListener* listener)
{
    // Null and already registered listeners are ignored, so each listener appears at most once.
    if (listener &&
        std::find(viewListeners.begin(), viewListeners.end(), listener) == viewListeners.end())
        viewListeners.push_back(listener);
}

void CView::unregisterViewListener(IViewListener* listener)
{
    removeFrom(viewListeners, listener);
}

void CView::registerViewEventListener(IViewEventListener* listener)
{
    if (listener && std::find(viewEventListeners.begin(), viewEventListeners.end(), listener) ==
                        viewEventListeners.end())
        viewEventListeners.push_back(listener);
}

void CView::unregisterViewEventListener(IViewEventListener* listener)
{
    removeFrom(viewEventListeners, listener);
}

} // namespace VSTGUI
