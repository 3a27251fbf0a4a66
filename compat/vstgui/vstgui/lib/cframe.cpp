/*
 * Binds the view tree to a platform window and routes the platform's calls into it. open creates
 * or takes a window, attaches the tree and invalidates it; close detaches the tree, closes the
 * window and drops the frame's reference. The window calls platformOnEvent, platformDrawRect and
 * platformOnSizeChanged. dispatchEvent counts nested events and runs the queued after-event
 * functions once the outermost event ends. Mouse events go to observers first, then hover tracking
 * with enter and exit events; keys go to hooks, then to the focus chain, then to Tab navigation.
 * Zoom is a scaling transform on the frame, with the frame's pixel size scaled to match.
 */
#include "cframe.h"
#include "cdrawcontext.h"
#include "platform/platformfactory.h"
#include <algorithm>
#include <cmath>

namespace VSTGUI
{
namespace
{

// Null items and duplicates are ignored.
template <typename T> void addUnique(std::vector<T*>& list, T* item)
{
    if (item && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// Removing an item that is not in the list does nothing.
template <typename T> void removeFrom(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Walks the parent chain starting at the view itself, so a view counts as its own descendant.
bool isSelfOrDescendant(const CView* view, const CView* ancestor)
{
    for (auto v = view; v; v = v->getParentView())
    {
        if (v == ancestor)
            return true;
    }
    return false;
}

// Depth-first in child order. A hidden or mouse-disabled child is skipped together with its whole
// subtree.
void collectFocusViews(CViewContainer* container, std::vector<CView*>& result)
{
    for (const auto& child : container->getChildren())
    {
        if (!child->isVisible() || !child->getMouseEnabled())
            continue;
        if (child->wantsFocus())
            result.push_back(child);
        if (auto inner = child->asViewContainer())
            collectFocusViews(inner, result);
    }
}

// Counts the event being processed, and runs the deferred work once the
// outermost event is done.
struct EventProcessingScope
{
    // The counter is shared with the frame, and inEventProcessing reads it.
    int32_t& depth;
    explicit EventProcessingScope(int32_t& depth) : depth(depth) { ++depth; }
    ~EventProcessingScope() { --depth; }
};

} // namespace

// Used whenever the editor gives no mode, that is when there is no editor or it returns -1.
int32_t CFrame::kDefaultKnobMode = kCircularMode;

CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* pEditor)
    : CViewContainer(size), editor(pEditor)
{
    setMouseEnabled(true);
}

CFrame::~CFrame() noexcept = default;

void CFrame::beforeDelete()
{
    // Closes the window and clears the raw view pointers before the container tears down its
    // children.
    if (platformWindow)
    {
        platformWindow->close();
        platformWindow = nullptr;
    }
    focusView = nullptr;
    mouseOverView = nullptr;
    CViewContainer::beforeDelete();
}

bool CFrame::open(void* pSystemWindow, PlatformType systemWindowType, IPlatformFrameConfig*)
{
    // The config argument is ignored. A factory that cannot create this window type makes open
    // fail.
    auto window = getPlatformFactory().createWindow(systemWindowType);
    if (!window)
        return false;
    return open(window, pSystemWindow, systemWindowType);
}

bool CFrame::open(const PlatformWindowPtr& window, void* pSystemWindow,
                  PlatformType systemWindowType)
{
    // Fails while a window is already held.
    if (platformWindow || !window)
        return false;
    if (!window->open(pSystemWindow, systemWindowType, this))
        return false;
    // The window is stored only after it has opened, then sized to the frame.
    platformWindow = window;
    platformWindow->setSize(CRect(0., 0., getWidth(), getHeight()));
    // The base is called directly because CFrame::attached refuses any parent.
    CViewContainer::attached(nullptr);
    invalid();
    return true;
}

void CFrame::close()
{
    // Holds a reference because forget at the end may drop the last one while this method is still
    // running.
    SharedPointer<CFrame> keepAlive(this);
    setFocusView(nullptr);
    mouseOverView = nullptr;
    if (isAttached())
        CViewContainer::removed(nullptr);
    removeAll();
    if (platformWindow)
    {
        platformWindow->close();
        platformWindow = nullptr;
    }
    // Releases the owner's reference; the frame may be destroyed once keepAlive goes out of scope.
    forget();
}

bool CFrame::attached(CView*)
{
    // a frame is attached by open, never by a parent
    return false;
}

double CFrame::getScaleFactor() const
{
    // 1 when there is no window.
    return platformWindow ? platformWindow->getScaleFactor() : 1.;
}

bool CFrame::setZoom(double zoomFactor)
{
    if (!std::isfinite(zoomFactor) || zoomFactor <= 0.)
        return false;
    // An unchanged zoom succeeds without doing anything.
    if (zoomFactor == zoom)
        return true;
    // the content keeps its size in its own units; the frame's pixels follow
    const double width = getWidth() / zoom * zoomFactor;
    const double height = getHeight() / zoom * zoomFactor;
    const auto oldZoom = zoom;
    zoom = zoomFactor;
    setTransform(CGraphicsTransform().scale(zoomFactor, zoomFactor));
    // When the size is refused, both the zoom and the transform roll back.
    if (!setSize(width, height))
    {
        zoom = oldZoom;
        setTransform(CGraphicsTransform().scale(oldZoom, oldZoom));
        return false;
    }
    invalid();
    return true;
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0. || height <= 0.)
        return false;
    // The top-left corner stays; only width and height change.
    CRect newSize(size.left, size.top, size.left + width, size.top + height);
    if (newSize == size)
        return true;
    // The editor sees the new and old rectangles and may veto the change.
    if (editor && !editor->beforeSizeChange(newSize, size))
        return false;
    setViewSize(newSize);
    return true;
}

void CFrame::setViewSize(const CRect& rect, bool doInvalid)
{
    CViewContainer::setViewSize(rect, doInvalid);
    // The window gets the new size with its origin at 0,0.
    if (platformWindow)
        platformWindow->setSize(CRect(0., 0., rect.getWidth(), rect.getHeight()));
}

void CFrame::invalidRect(const CRect& rect)
{
    if (!platformWindow)
        return;
    // Child coordinates are mapped through the frame's transform and cut to the frame; an empty
    // area is not sent.
    CRect r = fromChildCoordinates(rect);
    r.bound(CRect(0., 0., getWidth(), getHeight()));
    if (!r.isEmpty())
        platformWindow->invalidRect(r);
}

void CFrame::invalid()
{
    // Clears the dirty flag and repaints the whole frame.
    CView::setDirty(false);
    if (platformWindow)
        platformWindow->invalidRect(CRect(0., 0., getWidth(), getHeight()));
}

void CFrame::setFocusView(CView* pView)
{
    if (pView == focusView)
        return;
    // A view that is not in this frame's tree, searched deeply, is ignored.
    if (pView && !isChild(pView, true))
        return;
    auto oldFocus = focusView;
    // focusView changes before looseFocus and takeFocus run, so those callbacks already see the
    // new focus.
    focusView = pView;
    if (oldFocus)
        oldFocus->looseFocus();
    if (focusView)
        focusView->takeFocus();
    // Notifies a copy of the list, so observers may unregister while being called.
    auto observers = focusViewObservers;
    for (auto observer : observers)
        observer->onFocusViewChanged(this, focusView, oldFocus);
}

bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    std::vector<CView*> candidates;
    collectFocusViews(this, candidates);
    if (candidates.empty())
        return false;
    auto it = std::find(candidates.begin(), candidates.end(), oldFocus);
    size_t index;
    if (it == candidates.end())
        index = reverse ? candidates.size() - 1 : 0;
    else
    {
        const auto current = static_cast<size_t>(std::distance(candidates.begin(), it));
        // With three candidates, going back from index 0 gives (0+3-1)%3 = 2 and going forward
        // from 2 gives 0. A focus that is not among the candidates starts at the first or the
        // last.
        index = reverse ? (current + candidates.size() - 1) % candidates.size()
                        : (current + 1) % candidates.size();
    }
    setFocusView(candidates[index]);
    return true;
}

void CFrame::registerMouseObserver(IMouseObserver* observer)
{
    addUnique(mouseObservers, observer);
}
void CFrame::unregisterMouseObserver(IMouseObserver* observer)
{
    removeFrom(mouseObservers, observer);
}
void CFrame::registerKeyboardHook(IKeyboardHook* hook)
{
    addUnique(keyboardHooks, hook);
}
void CFrame::unregisterKeyboardHook(IKeyboardHook* hook)
{
    removeFrom(keyboardHooks, hook);
}
void CFrame::registerViewAddedRemovedObserver(IViewAddedRemovedObserver* observer)
{
    addUnique(viewAddedRemovedObservers, observer);
}
void CFrame::unregisterViewAddedRemovedObserver(IViewAddedRemovedObserver* observer)
{
    removeFrom(viewAddedRemovedObservers, observer);
}
void CFrame::registerFocusViewObserver(IFocusViewObserver* observer)
{
    addUnique(focusViewObservers, observer);
}
void CFrame::unregisterFocusViewObserver(IFocusViewObserver* observer)
{
    removeFrom(focusViewObservers, observer);
}

int32_t CFrame::getKnobMode() const
{
    if (editor)
    {
        const auto mode = editor->getKnobMode();
        // -1 from the editor means it has no preference.
        if (mode != -1)
            return mode;
    }
    return kDefaultKnobMode;
}

void CFrame::doAfterEventProcessing(std::function<void()>&& func)
{
    // An empty function is dropped.
    if (!func)
        return;
    // Queued during event processing and run at once otherwise.
    if (inEventProcessing())
        afterEventFunctions.push_back(std::move(func));
    else
        func();
}

void CFrame::runAfterEventFunctions()
{
    SharedPointer<CFrame> keepAlive(this);
    // Repeats until nothing new is queued. The list is taken out before running, so a function may
    // queue more without disturbing the loop.
    while (!afterEventFunctions.empty())
    {
        auto functions = std::move(afterEventFunctions);
        afterEventFunctions.clear();
        for (auto& func : functions)
            func();
    }
}

uint32_t CFrame::getTicks() const
{
    return static_cast<uint32_t>(getPlatformFactory().getTicks());
}

void CFrame::setCursor(CCursorType type)
{
    if (platformWindow)
        platformWindow->setMouseCursor(type);
}

// The position of the last mouse or wheel event, in frame coordinates; always returns true.
bool CFrame::getCurrentMouseLocation(CPoint& where) const
{
    where = lastMouseLocation;
    return true;
}

void CFrame::onViewAdded(CView* pView)
{
    auto observers = viewAddedRemovedObservers;
    for (auto observer : observers)
        observer->onViewAdded(this, pView);
}

void CFrame::onViewRemoved(CView* pView)
{
    // Focus and hover are dropped when they sit on the removed view or inside it.
    if (focusView && isSelfOrDescendant(focusView, pView))
        setFocusView(nullptr);
    if (mouseOverView && isSelfOrDescendant(mouseOverView, pView))
        mouseOverView = nullptr;
    auto observers = viewAddedRemovedObservers;
    for (auto observer : observers)
        observer->onViewRemoved(this, pView);
}

void CFrame::dispatchEvent(Event& event)
{
    // Handlers may close the frame, so a reference keeps it alive until the method returns.
    SharedPointer<CFrame> keepAlive(this);
    {
        // The scope ends before the check below, so the depth is back to the caller's value there.
        EventProcessingScope scope(eventProcessingDepth);
        switch (event.type)
        {
        case EventType::MouseDown:
        case EventType::MouseMove:
        case EventType::MouseUp:
        case EventType::MouseEnter:
        case EventType::MouseExit:
            dispatchMouseEvent(castMouseEvent(event));
            break;
        case EventType::MouseWheel:
            dispatchWheelEvent(castMouseWheelEvent(event));
            break;
        case EventType::KeyDown:
        case EventType::KeyUp:
            dispatchKeyboardEvent(castKeyboardEvent(event));
            break;
        default:
            CViewContainer::dispatchEvent(event);
            break;
        }
    }
    // Only the outermost dispatch runs the queued functions.
    if (!inEventProcessing())
        runAfterEventFunctions();
}

void CFrame::dispatchMouseEvent(MouseEvent& event)
{
    lastMouseLocation = event.mousePosition;
    // The first observer that consumes the event stops all further handling.
    auto observers = mouseObservers;
    for (auto observer : observers)
    {
        observer->onMouseEvent(event, this);
        if (event.consumed)
            return;
    }
    switch (event.type)
    {
    case EventType::MouseDown:
    case EventType::MouseUp:
        CViewContainer::dispatchEvent(event);
        break;
    case EventType::MouseMove:
        // Hover tracking is frozen while a view holds the mouse down.
        if (!getMouseDownView())
            updateMouseOverView(event);
        CViewContainer::dispatchEvent(event);
        break;
    case EventType::MouseExit:
        if (mouseOverView)
        {
            // The old view is kept alive, and the frame stops pointing at it before it hears the
            // exit.
            SharedPointer<CView> old(mouseOverView);
            mouseOverView = nullptr;
            MouseExitEvent exitEvent(event);
            // Converts the position into the view's local coordinates.
            old->frameToLocal(exitEvent.mousePosition);
            old->dispatchEvent(exitEvent);
            auto observersCopy = mouseObservers;
            for (auto observer : observersCopy)
                observer->onMouseExited(old, this);
        }
        break;
    default:
        break;
    }
}

void CFrame::updateMouseOverView(MouseEvent& event)
{
    // The deepest mouse-enabled view under the pointer.
    CView* view =
        getViewAt(toChildCoordinates(event.mousePosition), GetViewOptions().deep().mouseEnabled());
    if (view == mouseOverView)
        return;
    SharedPointer<CView> old(mouseOverView);
    mouseOverView = view;
    // One copy serves both the exit and the enter notifications.
    auto observers = mouseObservers;
    if (old)
    {
        MouseExitEvent exitEvent(event);
        old->frameToLocal(exitEvent.mousePosition);
        old->dispatchEvent(exitEvent);
        for (auto observer : observers)
            observer->onMouseExited(old, this);
    }
    if (view)
    {
        MouseEnterEvent enterEvent(event);
        view->frameToLocal(enterEvent.mousePosition);
        view->dispatchEvent(enterEvent);
        for (auto observer : observers)
            observer->onMouseEntered(view, this);
    }
}

void CFrame::dispatchWheelEvent(MouseWheelEvent& event)
{
    lastMouseLocation = event.mousePosition;
    CViewContainer::dispatchEvent(event);
}

void CFrame::dispatchKeyboardEvent(KeyboardEvent& event)
{
    auto hooks = keyboardHooks;
    for (auto hook : hooks)
    {
        hook->onKeyboardEvent(event, this);
        if (event.consumed)
            return;
    }
    // the focus view first, then up its parents
    if (focusView)
    {
        SharedPointer<CView> view(focusView);
        // Walks up from the focus view, skipping mouse-disabled views, and stops at the frame.
        while (view && view.get() != this)
        {
            if (view->getMouseEnabled())
            {
                view->dispatchEvent(event);
                if (event.consumed)
                    return;
            }
            view = view->getParentView();
        }
    }
    // An unconsumed Tab key-down with no modifiers or with Shift moves focus, and Shift moves it
    // backwards.
    if (event.type == EventType::KeyDown && event.virt == VirtualKey::Tab &&
        (event.modifiers.empty() || event.modifiers.is(ModifierKey::Shift)))
    {
        if (advanceNextFocusView(focusView, event.modifiers.is(ModifierKey::Shift)))
            event.consumed = true;
    }
}

bool CFrame::platformOnEvent(Event& event)
{
    dispatchEvent(event);
    // Tells the platform whether anything consumed the event.
    return event.consumed;
}

void CFrame::platformDrawRect(IDrawDevice& device, const CRect& updateRect)
{
    SharedPointer<CFrame> keepAlive(this);
    // The context uses scale factor 1 and a surface the size of the frame, clipped to the update
    // area.
    CDrawContext context(device, CRect(0., 0., getWidth(), getHeight()));
    context.setClipRect(updateRect);
    drawRect(&context, updateRect);
}

void CFrame::platformOnSizeChanged(const CRect& newSize)
{
    // Keeps the position and takes the platform's size. The base is called directly, so the window
    // is not resized again.
    CViewContainer::setViewSize(
        CRect(size.left, size.top, size.left + newSize.getWidth(), size.top + newSize.getHeight()));
}

void CFrame::platformOnActivate(bool) {}

} // namespace VSTGUI
