/*
 * Keeps child views in a list of shared pointers whose order is the z-order: drawRect paints them
 * front to back so later children cover earlier ones, and hit tests walk the list backwards so the
 * last child is tried first. Children live in their own coordinate space, reached from the
 * parent's by subtracting the container's origin and applying the inverse of its transform
 * (toChildCoordinates), with fromChildCoordinates, localToFrame and invalidRect going the other
 * way. A mouse press that a child consumes makes it mouseDownView, which alone gets the following
 * move, up and cancel events. attached and removed pass down the tree, while redraw requests pass
 * up it.
 */
#include "cviewcontainer.h"
#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "controls/ccontrol.h"
#include <algorithm>
#include <iterator>

namespace VSTGUI
{

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::CViewContainer(const CViewContainer& v)
    : CView(v), backgroundColor(v.backgroundColor), backgroundOffset(v.backgroundOffset),
      backgroundColorDrawStyle(v.backgroundColorDrawStyle), transform(v.transform)
{
    for (const auto& child : v.children)
    {
        // Copies that are not views are released with forget; views are handed to addView, which
        // takes over their reference.
        auto copy = child->newCopy();
        if (auto view = dynamic_cast<CView*>(copy))
            addView(view);
        else if (copy)
            copy->forget();
    }
}

CViewContainer::~CViewContainer() noexcept = default;

void CViewContainer::beforeDelete()
{
    // Drops the container's reference to every child before the base teardown runs.
    removeAll(true);
    CView::beforeDelete();
}

CPoint CViewContainer::toChildCoordinates(const CPoint& where) const
{
    // Example: origin (10,20) with an identity transform maps (15,25) to (5,5) in the children's
    // space.
    CPoint p(where.x - size.left, where.y - size.top);
    return transform.inverse().transform(p);
}

CRect CViewContainer::fromChildCoordinates(const CRect& r) const
{
    CRect result = transform.transform(r);
    return result.offset(size.left, size.top);
}

bool CViewContainer::addView(CView* pView, CView* pBefore)
{
    // Refuses null, a view that already has a parent, and the container itself. If pBefore is not
    // a child, find_if yields end() and the view is appended.
    if (!pView || pView->parentView || pView == this)
        return false;
    auto position = children.end();
    if (pBefore)
    {
        position = std::find_if(children.begin(), children.end(),
                                [pBefore](const auto& child) { return child.get() == pBefore; });
    }
    children.insert(position, owned(pView));
    pView->parentView = this;
    // A detached container only records the child; attached() reaches it once the container itself
    // is attached.
    if (isAttached())
    {
        pView->attached(this);
        pView->invalid();
    }
    return true;
}

bool CViewContainer::removeView(CView* pView, bool withForget)
{
    auto it = std::find_if(children.begin(), children.end(),
                           [pView](const auto& child) { return child.get() == pView; });
    if (it == children.end())
        return false;
    // Holds the child while it is erased from the list, so it stays alive for the withForget
    // choice below.
    SharedPointer<CView> view(*it);
    if (mouseDownView == pView)
        mouseDownView = nullptr;
    if (isAttached())
    {
        // The redraw request comes before removed() and before the parent link is cleared, because
        // invalidRect does nothing once the view is detached.
        view->invalid();
        view->removed(this);
    }
    view->parentView = nullptr;
    children.erase(it);
    if (!withForget)
        view.take(); // the caller takes over the container's reference
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    mouseDownView = nullptr;
    // Each removeView erases the front entry, so the loop ends once the list is empty.
    while (!children.empty())
        removeView(children.front().get(), withForget);
    return true;
}

bool CViewContainer::changeViewZOrder(CView* view, uint32_t newIndex)
{
    auto it = std::find_if(children.begin(), children.end(),
                           [view](const auto& child) { return child.get() == view; });
    // The index is checked before the erase, so it must be below the current count. Example:
    // [A,B,C] with A moved to 2 becomes [B,C] and then [B,C,A].
    if (it == children.end() || newIndex >= children.size())
        return false;
    SharedPointer<CView> keep(*it);
    children.erase(it);
    auto position = children.begin();
    std::advance(position, newIndex);
    children.insert(position, keep);
    invalid();
    return true;
}

bool CViewContainer::isChild(CView* pView, bool deep) const
{
    for (const auto& child : children)
    {
        if (child == pView)
            return true;
        if (deep)
        {
            if (auto container = child->asViewContainer())
            {
                if (container->isChild(pView, true))
                    return true;
            }
        }
    }
    return false;
}

CView* CViewContainer::getView(uint32_t index) const
{
    if (index >= children.size())
        return nullptr;
    // The list has no random access, so the cost of the lookup grows with index.
    auto it = children.begin();
    std::advance(it, index);
    return *it;
}

CView* CViewContainer::getViewAt(const CPoint& where, const GetViewOptions& options) const
{
    // Walks from the last child, the topmost one drawn, so the first match wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* view = *it;
        if (!options.getIncludeInvisible() && !view->isVisible())
            continue;
        if (options.getMouseEnabled() && !view->getMouseEnabled())
            continue;
        if (!view->getViewSize().pointInside(where))
            continue;
        if (options.getDeep())
        {
            if (auto container = view->asViewContainer())
            {
                // Descends in the nested container's own child coordinates. If nothing inside it
                // is hit, the container itself is returned only with includeViewContainer;
                // otherwise the search goes on to the views below it.
                if (auto inner =
                        container->getViewAt(container->toChildCoordinates(where), options))
                    return inner;
                if (options.getIncludeViewContainer())
                    return view;
                continue;
            }
        }
        return view;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    // Only marks the container dirty and does not post a redraw request.
    setDirty(true);
}

void CViewContainer::setBackgroundColorDrawStyle(CDrawStyle style)
{
    backgroundColorDrawStyle = style;
    setDirty(true);
}

void CViewContainer::setTransform(const CGraphicsTransform& t)
{
    // An unchanged transform causes no redraw.
    if (t == transform)
        return;
    transform = t;
    invalid();
}

void CViewContainer::drawBackgroundRect(CDrawContext* pContext, const CRect& updateRect)
{
    // the container's own area, in the children's coordinates
    CRect area(0., 0., size.getWidth(), size.getHeight());
    // area is the container's bounds in the children's space. Example: a uniform scale of 2 turns
    // a 100x50 container into 50x25.
    transform.inverse().transform(area);
    // A background bitmap takes precedence over the colour. The colour is drawn only when the
    // container is not transparent and has nonzero alpha.
    if (auto bitmap = getDrawBackground())
    {
        CRect oldClip;
        pContext->getClipRect(oldClip);
        CRect clip(updateRect);
        clip.bound(oldClip);
        pContext->setClipRect(clip);
        bitmap->draw(pContext, area, backgroundOffset);
        pContext->setClipRect(oldClip);
    }
    else if (!getTransparency() && backgroundColor.alpha != 0)
    {
        pContext->setFillColor(backgroundColor);
        pContext->setFrameColor(backgroundColor);
        pContext->setLineWidth(1.);
        pContext->setDrawMode(kAliasing);
        CRect r(updateRect);
        r.bound(area);
        pContext->drawRect(r, backgroundColorDrawStyle);
    }
}

void CViewContainer::draw(CDrawContext* pContext)
{
    drawRect(pContext, getViewSize());
}

void CViewContainer::drawRect(CDrawContext* pContext, const CRect& updateRect)
{
    CRect oldClip;
    pContext->getClipRect(oldClip);
    CRect clip(updateRect);
    clip.bound(oldClip);
    // The update area is narrowed to the current clip and the container's bounds. If that leaves
    // nothing, no drawing happens and the dirty flag stays as it is.
    clip.bound(getViewSize());
    if (clip.isEmpty())
        return;

    const auto oldAlpha = pContext->getGlobalAlpha();
    // Alpha multiplies through nesting: 0.5 here inside a 0.5 parent draws at 0.25. The old value
    // is restored below.
    pContext->setGlobalAlpha(oldAlpha * getAlphaValue());
    {
        // Maps the children's space to the parent's: first the container's transform, then the
        // shift by its origin. The Transform object keeps it in force for this scope only.
        CGraphicsTransform toParent =
            CGraphicsTransform().translate(size.left, size.top) * transform;
        CDrawContext::Transform tr(*pContext, toParent);
        CRect localClip = toParent.inverse().transform(clip);
        pContext->setClipRect(localClip);
        drawBackgroundRect(pContext, localClip);

        // hold the children while drawing: a draw may change the tree
        auto snapshot = children;
        for (const auto& child : snapshot)
        {
            if (!child->isVisible() || !child->checkUpdate(localClip))
                continue;
            CRect childClip(localClip);
            childClip.bound(child->getViewSize());
            if (childClip.isEmpty())
                continue;
            // Each child is clipped to its own bounds, then the clip goes back to localClip for
            // the next one.
            pContext->setClipRect(childClip);
            child->drawRect(pContext, childClip);
        }
        pContext->setClipRect(localClip);
    }
    pContext->setClipRect(oldClip);
    pContext->setGlobalAlpha(oldAlpha);
    // The flag is cleared only after the children have been drawn and the clip and alpha restored.
    CView::setDirty(false);
}

void CViewContainer::setDirty(bool val)
{
    CView::setDirty(val);
}

bool CViewContainer::isDirty() const
{
    // Also reports dirty when any visible child is; nested containers answer the same way through
    // the virtual call.
    if (CView::isDirty())
        return true;
    for (const auto& child : children)
    {
        if (child->isVisible() && child->isDirty())
            return true;
    }
    return false;
}

void CViewContainer::invalidRect(const CRect& rect)
{
    if (!isAttached() || !isVisible())
        return;
    // Example: origin (10,20) with an identity transform turns (0,0,50,50) into (10,20,60,70),
    // which is then clipped to the container's bounds before going to the parent.
    CRect r = fromChildCoordinates(rect);
    r.bound(getViewSize());
    if (r.isEmpty())
        return;
    if (auto parent = getParentView())
        parent->invalidRect(r);
}

void CViewContainer::invalid()
{
    // Asks for the container's whole bounds in the parent's coordinates, bypassing the clipping
    // done in invalidRect.
    CView::setDirty(false);
    if (isAttached() && isVisible())
    {
        if (auto parent = getParentView())
            parent->invalidRect(getViewSize());
    }
}

void CViewContainer::onMouseDownEvent(MouseDownEvent& event)
{
    const CPoint where = toChildCoordinates(event.mousePosition);
    auto snapshot = children;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    {
        const auto& view = *it;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(where, event))
            continue;
        // a click with modifiers or the right button goes to the control's listener first
        if (auto control = view.cast<CControl>())
        {
            const auto buttons = buttonStateFromMouseEvent(event);
            // A press with a modifier or the right button is offered to the control's listener
            // first. A nonzero answer ends the press there: no focus change, no dispatch, and no
            // follow-up events.
            if (control->getListener() &&
                (buttons & (kAlt | kShift | kControl | kApple | kRButton)))
            {
                if (control->getListener()->controlModifierClicked(control, buttons) != 0)
                {
                    event.consumed = true;
                    event.ignoreFollowUpMoveAndUpEvents(true);
                    return;
                }
            }
        }
        if (view->wantsFocus())
        {
            // Focus moves before the child sees the press.
            if (auto frame = getFrame())
                frame->setFocusView(view);
        }
        const auto saved = event.mousePosition;
        // The child gets the position in its own space. The old value is put back so this
        // container and its callers still see theirs.
        event.mousePosition = where;
        view->dispatchEvent(event);
        event.mousePosition = saved;
        if (event.consumed)
        {
            // The press is tracked only when follow-ups are wanted and the child is still attached
            // here after its dispatch. An unconsumed press falls through to the next child below.
            if (!event.ignoreFollowUpMoveAndUpEvents() && view->getParentView() == this)
                mouseDownView = view;
            return;
        }
    }
}

void CViewContainer::onMouseMoveEvent(MouseMoveEvent& event)
{
    if (!mouseDownView)
        return;
    // The local reference keeps the tracked child alive during dispatch, even if it is removed
    // meanwhile.
    SharedPointer<CView> view(mouseDownView);
    const auto saved = event.mousePosition;
    event.mousePosition = toChildCoordinates(saved);
    view->dispatchEvent(event);
    event.mousePosition = saved;
    if (event.ignoreFollowUpMoveAndUpEvents())
        mouseDownView = nullptr;
}

void CViewContainer::onMouseUpEvent(MouseUpEvent& event)
{
    if (!mouseDownView)
        return;
    SharedPointer<CView> view(mouseDownView);
    // Tracking ends before dispatch, so the release always closes the press whatever the child
    // does.
    mouseDownView = nullptr;
    const auto saved = event.mousePosition;
    event.mousePosition = toChildCoordinates(saved);
    view->dispatchEvent(event);
    event.mousePosition = saved;
}

void CViewContainer::onMouseCancelEvent(MouseCancelEvent& event)
{
    if (!mouseDownView)
        return;
    SharedPointer<CView> view(mouseDownView);
    mouseDownView = nullptr;
    // The cancel event carries no position to convert.
    view->dispatchEvent(event);
}

void CViewContainer::onMouseWheelEvent(MouseWheelEvent& event)
{
    // Same routing as a press, but without focus, modifier handling or tracking.
    const CPoint where = toChildCoordinates(event.mousePosition);
    auto snapshot = children;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    {
        const auto& view = *it;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(where, event))
            continue;
        const auto saved = event.mousePosition;
        event.mousePosition = where;
        view->dispatchEvent(event);
        event.mousePosition = saved;
        if (event.consumed)
            return;
    }
}

bool CViewContainer::attached(CView* parent)
{
    // If the base refuses, no child is touched. Otherwise the children are attached after the
    // container, so each finds its parent already attached.
    if (!CView::attached(parent))
        return false;
    auto snapshot = children;
    for (const auto& child : snapshot)
        child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    // Runs in reverse order to attached: children are removed first, then the container itself.
    if (!isAttached())
        return false;
    mouseDownView = nullptr;
    auto snapshot = children;
    for (const auto& child : snapshot)
        child->removed(this);
    return CView::removed(parent);
}

CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    // The parent converts first, so the point arrives in this container's space before being
    // mapped into its children's space.
    if (auto parent = getParentView())
        parent->frameToLocal(point);
    point = toChildCoordinates(point);
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    // Applies the steps in reverse order to frameToLocal: own transform and origin first, then the
    // parent's.
    transform.transform(point);
    point.offset(size.left, size.top);
    if (auto parent = getParentView())
        parent->localToFrame(point);
    return point;
}

} // namespace VSTGUI
