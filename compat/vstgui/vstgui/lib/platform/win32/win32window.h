// The editor window on Windows: a child window (WS_CHILD) of the host's HWND,
// sized in pixels. Input reaches the frame as the library's events (mouse
// captured while a button is held, double clicks, wheel, keys; keys nobody
// in the window wants go back to the window that had the focus before it,
// usually the host's); painting draws the update region's rectangles with
// Direct2D through the paint DC; timers are the window's own (SetTimer), so
// no host run loop is needed. The scale is the host's content scale, which
// the VST3 editor applies as zoom: the window never asks for its DPI.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/iplatformwindow.h"

struct HWND__;
struct HDC__;
struct HICON__;

namespace VSTGUI
{

class Win32Window final : public IPlatformWindow
{
public:
    Win32Window();
    ~Win32Window() noexcept override;

    bool open(void* parent, PlatformType parentType, IPlatformWindowListener* listener) override;
    void close() override;
    bool isOpen() const override { return window != nullptr; }

    bool setSize(const CRect& pixelRect) override;
    CRect getSize() const override { return size; }
    void invalidRect(const CRect& pixelRect) override;

    uint32_t startTimer(uint32_t intervalMs, TimerCallback callback) override;
    void stopTimer(uint32_t timerID) override;

    /** tracks the system's popup menu (modal): result is called before this
     *  returns, unless the window closed meanwhile */
    bool popupOptionMenu(COptionMenu* menu, const CPoint& where,
                         MenuResultCallback result) override;
    void setMouseCursor(CCursorType type) override;
    void* getPlatformHandle() const override { return window; }

    /** the system windows of this kind open in the module now */
    static uint32_t getOpenWindowCount();
    /** the name of the window class, registered while any of them is open */
    static const wchar_t* getWindowClassName();

private:
    friend struct Win32WindowProc;

    intptr_t handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t defaultHandling(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool dispatch(Event& event);

    void onButtonDown(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void onButtonUp(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void onMouseMove(uintptr_t wParam, intptr_t lParam);
    void onMouseLeave();
    void onCaptureLost();
    intptr_t onWheel(uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t onKey(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void onSize(int width, int height);
    void onTimer(uintptr_t timerID);
    void paint();
    void drawRects(HDC__* dc, const std::vector<CRect>& rects);
    // Drops what the system window held, once it is gone.
    void forgetWindow();
    void takeFocus();
    void releaseCapture();
    HWND__* keyTarget() const;

    struct Renderer;

    HWND__* window{nullptr};
    HWND__* parentWindow{nullptr};
    // Where the focus was before a click gave it to this window.
    HWND__* previousFocus{nullptr};
    IPlatformWindowListener* listener{nullptr};
    CRect size{0., 0., 1., 1.};
    bool resizing{false};
    bool capturing{false};
    bool trackingLeave{false};
    bool menuOpen{false};
    MouseMoveEvent lastMove;
    HICON__* cursor{nullptr};

    std::map<uintptr_t, std::shared_ptr<TimerCallback>> timers;
    uintptr_t nextTimerID{1};

    std::unique_ptr<Renderer> renderer;
};

} // namespace VSTGUI
