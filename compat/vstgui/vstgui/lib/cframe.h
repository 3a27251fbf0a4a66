// CFrame: the root container of a window. It owns the platform window,
// dispatches its events (mouse observers first, then the views), keeps the
// focus view, zooms its content and collects the parts to redraw.
#pragma once

#include "cviewcontainer.h"
#include "platform/iplatformwindow.h"
#include <functional>
#include <type_traits>
#include <vector>

namespace VSTGUI
{

class IPlatformFrameConfig
{
public:
    virtual ~IPlatformFrameConfig() noexcept = default;
};

class VSTGUIEditorInterface
{
public:
    virtual void doIdleStuff() {}
    /** the knob mode the host chose, -1 for none */
    virtual int32_t getKnobMode() const { return -1; }
    /** a frame asks before it changes size; false keeps the size */
    virtual bool beforeSizeChange(const CRect& /*newSize*/, const CRect& /*oldSize*/)
    {
        return true;
    }
    virtual CFrame* getFrame() const { return frame; }
    /** a control's edit gesture of the parameter index begins or ends */
    virtual void beginEdit(int32_t /*index*/) {}
    virtual void endEdit(int32_t /*index*/) {}

protected:
    VSTGUIEditorInterface() = default;
    virtual ~VSTGUIEditorInterface() noexcept = default;

    CFrame* frame{nullptr};
};

class IMouseObserver
{
public:
    virtual ~IMouseObserver() noexcept = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    /** sees every press, move and release before the views; consuming the
     *  event keeps it from them */
    virtual void onMouseEvent(MouseEvent& event, CFrame* frame) = 0;
};

class IKeyboardHook
{
public:
    virtual ~IKeyboardHook() noexcept = default;
    /** sees every key before the focus view */
    virtual void onKeyboardEvent(KeyboardEvent& event, CFrame* frame) = 0;
};

class IViewAddedRemovedObserver
{
public:
    virtual ~IViewAddedRemovedObserver() noexcept = default;
    virtual void onViewAdded(CFrame* frame, CView* view) = 0;
    virtual void onViewRemoved(CFrame* frame, CView* view) = 0;
};

class IFocusViewObserver
{
public:
    virtual ~IFocusViewObserver() noexcept = default;
    virtual void onFocusViewChanged(CFrame* frame, CView* newFocusView, CView* oldFocusView) = 0;
};

class CFrame : public CViewContainer, public IPlatformWindowListener
{
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* pEditor);

    /** opens a platform window of the factory's kind inside pSystemWindow */
    bool open(void* pSystemWindow, PlatformType systemWindowType = PlatformType::kDefaultNative,
              IPlatformFrameConfig* config = nullptr);
    /** opens on a window made by the caller (off screen, for example) */
    bool open(const PlatformWindowPtr& window, void* pSystemWindow = nullptr,
              PlatformType systemWindowType = PlatformType::kDefaultNative);
    template <typename W, typename = std::enable_if_t<std::is_base_of<IPlatformWindow, W>::value>>
    bool open(const SharedPointer<W>& window, void* pSystemWindow = nullptr,
              PlatformType systemWindowType = PlatformType::kDefaultNative)
    {
        return open(PlatformWindowPtr(window.get()), pSystemWindow, systemWindowType);
    }
    /** closes the window, removes all views and releases the creator's
     *  reference of the frame */
    void close();
    bool isOpen() const { return platformWindow != nullptr; }
    const PlatformWindowPtr& getPlatformWindow() const { return platformWindow; }

    /** scales the content; the frame's size follows */
    bool setZoom(double zoomFactor);
    double getZoom() const { return zoom; }
    double getScaleFactor() const;

    /** sets the frame's size in pixels (the editor may refuse) */
    bool setSize(CCoord width, CCoord height);

    void setFocusView(CView* pView);
    CView* getFocusView() const { return focusView; }
    /** moves the focus to the next (or previous) view that wants it */
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false);

    void registerMouseObserver(IMouseObserver* observer);
    void unregisterMouseObserver(IMouseObserver* observer);
    void registerKeyboardHook(IKeyboardHook* hook);
    void unregisterKeyboardHook(IKeyboardHook* hook);
    void registerViewAddedRemovedObserver(IViewAddedRemovedObserver* observer);
    void unregisterViewAddedRemovedObserver(IViewAddedRemovedObserver* observer);
    void registerFocusViewObserver(IFocusViewObserver* observer);
    void unregisterFocusViewObserver(IFocusViewObserver* observer);

    VSTGUIEditorInterface* getEditor() const { return editor; }
    /** the editor's knob mode, else kDefaultKnobMode */
    virtual int32_t getKnobMode() const;
    /** the knob mode of stock knobs in a frame whose editor names none */
    static int32_t kDefaultKnobMode;

    /** runs func once the event being processed is finished (at once when none is) */
    void doAfterEventProcessing(std::function<void()>&& func);
    bool inEventProcessing() const { return eventProcessingDepth > 0; }

    uint32_t getTicks() const;
    void setCursor(CCursorType type);
    bool getCurrentMouseLocation(CPoint& where) const;

    /** called by the views of the tree as they are added and removed */
    void onViewAdded(CView* pView);
    void onViewRemoved(CView* pView);

    // overrides
    void dispatchEvent(Event& event) override;
    void invalidRect(const CRect& rect) override;
    void invalid() override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    bool attached(CView* parent) override;
    CLASS_METHODS_NOCOPY(CFrame, CViewContainer)

    // IPlatformWindowListener
    bool platformOnEvent(Event& event) override;
    void platformDrawRect(IDrawDevice& device, const CRect& updateRect) override;
    void platformOnSizeChanged(const CRect& newSize) override;
    void platformOnActivate(bool state) override;

protected:
    ~CFrame() noexcept override;
    void beforeDelete() override;

private:
    void dispatchMouseEvent(MouseEvent& event);
    void dispatchKeyboardEvent(KeyboardEvent& event);
    void dispatchWheelEvent(MouseWheelEvent& event);
    void updateMouseOverView(MouseEvent& event);
    void runAfterEventFunctions();

    VSTGUIEditorInterface* editor;
    PlatformWindowPtr platformWindow;
    CView* focusView{nullptr};
    CView* mouseOverView{nullptr};
    std::vector<IMouseObserver*> mouseObservers;
    std::vector<IKeyboardHook*> keyboardHooks;
    std::vector<IViewAddedRemovedObserver*> viewAddedRemovedObservers;
    std::vector<IFocusViewObserver*> focusViewObservers;
    std::vector<std::function<void()>> afterEventFunctions;
    CPoint lastMouseLocation;
    double zoom{1.};
    int32_t eventProcessingDepth{0};
};

} // namespace VSTGUI
