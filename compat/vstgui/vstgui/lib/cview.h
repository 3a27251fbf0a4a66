// CView: the base of everything shown in a frame.
#pragma once

#include "cbuttonstate.h"
#include "crect.h"
#include "events.h"
#include "vstguifwd.h"
#include <vector>

namespace VSTGUI
{

class IViewListener;
class IViewEventListener;

/** the empty event, for calls without one */
const Event& noEvent();

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    CView(const CView& view);

    //-- drawing
    virtual void draw(CDrawContext* pContext);
    /** draws the part updateRect (in the parent's coordinates) */
    virtual void drawRect(CDrawContext* pContext, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const { return updateRect.rectOverlap(size); }
    virtual bool isDirty() const { return dirty; }
    /** true: the view needs a redraw and asks for it; false: it is up to date */
    virtual void setDirty(bool val = true);
    /** asks for a redraw of rect, in the parent's coordinates */
    virtual void invalidRect(const CRect& rect);
    /** asks for a redraw of the whole view */
    virtual void invalid()
    {
        setDirty(false);
        invalidRect(getViewSize());
    }
    virtual void setVisible(bool state);
    bool isVisible() const { return visible && alphaValue > 0.f; }

    //-- events
    /** routes an event to the handler of its type */
    virtual void dispatchEvent(Event& event);
    virtual void onMouseDownEvent(MouseDownEvent& event);
    virtual void onMouseMoveEvent(MouseMoveEvent& event);
    virtual void onMouseUpEvent(MouseUpEvent& event);
    virtual void onMouseCancelEvent(MouseCancelEvent& event);
    virtual void onMouseEnterEvent(MouseEnterEvent& event);
    virtual void onMouseExitEvent(MouseExitEvent& event);
    virtual void onMouseWheelEvent(MouseWheelEvent& event);
    virtual void onZoomGestureEvent(ZoomGestureEvent& event);
    virtual void onKeyboardEvent(KeyboardEvent& event);

    //-- legacy mouse handlers: where is in the parent's coordinates
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);

    virtual bool hitTest(const CPoint& where, const Event& event = noEvent());

    void setMouseEnabled(bool bEnable = true);
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    CRect& getMouseableArea(CRect& rect) const
    {
        rect = mouseableArea;
        return rect;
    }
    const CRect& getMouseableArea() const { return mouseableArea; }

    //-- focus
    virtual void looseFocus();
    virtual void takeFocus();
    virtual bool wantsFocus() const { return wantsFocusFlag; }
    virtual void setWantsFocus(bool state) { wantsFocusFlag = state; }

    //-- parent and frame
    bool isAttached() const { return attachedFlag; }
    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const;
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    /** frame (zoomed) coordinates to this view's parent coordinates */
    virtual CPoint& frameToLocal(CPoint& point) const;
    /** this view's parent coordinates to frame coordinates */
    virtual CPoint& localToFrame(CPoint& point) const;

    //-- size
    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }
    virtual CRect getVisibleViewSize() const;
    virtual void parentSizeChanged() {}
    virtual bool sizeToFit() { return false; }
    virtual void setAutosizeFlags(int32_t flags) { autosizeFlags = flags; }
    int32_t getAutosizeFlags() const { return autosizeFlags; }

    //-- background
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const;
    virtual void setDisabledBackground(CBitmap* background);
    CBitmap* getDisabledBackground() const;
    /** the bitmap to draw: the disabled one while the mouse is off, when set */
    CBitmap* getDrawBackground() const;
    virtual void setTransparency(bool val) { transparent = val; }
    bool getTransparency() const { return transparent; }
    virtual void setAlphaValue(float alpha);
    float getAlphaValue() const { return alphaValue; }

    //-- listeners
    void registerViewListener(IViewListener* listener);
    void unregisterViewListener(IViewListener* listener);
    void registerViewEventListener(IViewEventListener* listener);
    void unregisterViewEventListener(IViewEventListener* listener);

    virtual CViewContainer* asViewContainer() { return nullptr; }
    virtual const CViewContainer* asViewContainer() const { return nullptr; }

    void beforeDelete() override;

    CLASS_METHODS(CView, CBaseObject)
protected:
    ~CView() noexcept override;

    CRect size;
    CRect mouseableArea;

private:
    friend class CViewContainer;
    CView* parentView{nullptr};
    SharedPointer<CBitmap> background;
    SharedPointer<CBitmap> disabledBackground;
    std::vector<IViewListener*> viewListeners;
    std::vector<IViewEventListener*> viewEventListeners;
    int32_t autosizeFlags{0};
    float alphaValue{1.f};
    bool dirty{false};
    bool attachedFlag{false};
    bool visible{true};
    bool mouseEnabled{true};
    bool wantsFocusFlag{false};
    bool transparent{false};
};

} // namespace VSTGUI
