// Opens a plug-in's editor (IPlugView) the way a Windows host does: the view
// is attached as "HWND" to a top-level window of the host's own, may ask for
// a new size through the IPlugFrame (the window's client area follows) and
// gets a content scale. Input goes through the system's input queue
// (SendInput), so capture, focus, double clicks, the keyboard state and the
// characters of keys work as for a user; the picture of the window is read
// from the screen, where every way of drawing ends up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "windowimage.h"

struct HWND__;

namespace FenrowHost
{

class Win32PlugFrame;

class Win32EditorHost
{
public:
    // Mouse buttons as the X11 host numbers them.
    enum Button
    {
        kLeftButton = 1,
        kMiddleButton = 2,
        kRightButton = 3
    };

    // Makes the host's top-level window (shown once a view opens in it);
    // null with a message in error when it cannot.
    static std::unique_ptr<Win32EditorHost> create(std::string& error);
    ~Win32EditorHost();

    Win32EditorHost(const Win32EditorHost&) = delete;
    Win32EditorHost& operator=(const Win32EditorHost&) = delete;

    // Sizes the window to the view, shows it, attaches the view to it and
    // keeps a reference until close().
    bool open(Steinberg::IPlugView* view, std::string& error);
    // Detaches the view (removed, setFrame(nullptr)), drops the reference and
    // hides the window.
    void close();
    bool isOpen() const { return view != nullptr; }
    Steinberg::IPlugView* plugView() const { return view; }

    // Asks the view to scale its content (IPlugViewContentScaleSupport).
    bool setContentScale(float factor);

    HWND__* window() const { return hostWindow; }
    // The client area's size; left and top are its place on the screen.
    Steinberg::ViewRect windowSize() const;
    // The windows the plug-in made inside the host's window.
    std::vector<HWND__*> childWindows() const;
    // Every size the view asked for through IPlugFrame::resizeView.
    const std::vector<Steinberg::ViewRect>& resizeRequests() const { return resizes; }

    // The client area's pixels as the screen shows them.
    WindowImage capture() const;

    // Handles the thread's messages for a while, or until done() answers
    // true (checked after each round); answers done()'s last answer.
    void runFor(std::chrono::milliseconds duration);
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    // Calls step every 10 ms from a timer of the host's window, which keeps
    // running inside modal loops (a popup menu's), until it answers true.
    void duringModalLoop(std::function<bool()> step);

    // Input through SendInput; positions are in the client area's pixels.
    void movePointer(int x, int y);
    void pressButton(int button);
    void releaseButton(int button);
    void click(int x, int y, int button = kLeftButton);
    void drag(int fromX, int fromY, int toX, int toY, int steps = 8, int button = kLeftButton);
    // Wheel notches (WHEEL_DELTA each) at the pointer; positive up, or with
    // horizontal to the right.
    void wheel(int notches, bool horizontal = false);
    // Keys by virtual-key code. The host holds a pressed key down until it
    // releases it, whatever else says otherwise (see reassertHeldKeys).
    void pressKey(uint16_t virtualKey);
    void releaseKey(uint16_t virtualKey);
    void tapKey(uint16_t virtualKey);
    // Moves the pointer to a point of the screen.
    void movePointerOnScreen(int x, int y);
    void sendButton(int button, bool down);
    // Lets the system deliver what was sent, then handles messages for a
    // moment.
    void settle(std::chrono::milliseconds duration = std::chrono::milliseconds(40));

    // Key messages that reached the host's own window: keys the view did
    // not want come back to the window that had the focus.
    struct ReceivedKey
    {
        uint32_t message;
        uintptr_t code;
    };
    const std::vector<ReceivedKey>& keysReceived() const { return keys; }
    void clearKeysReceived() { keys.clear(); }

private:
    Win32EditorHost() = default;
    bool makeWindow(std::string& error);
    void resizeClientArea(int width, int height);
    void pumpMessages();
    void reassertHeldKeys();

    friend class Win32PlugFrame;
    friend struct Win32EditorHostProc;
    void onResizeRequest(Steinberg::IPlugView* requester, Steinberg::ViewRect* newSize);

    HWND__* hostWindow = nullptr;
    Steinberg::IPtr<Win32PlugFrame> frame;
    Steinberg::IPlugView* view = nullptr; // one reference while open
    std::vector<Steinberg::ViewRect> resizes;
    std::vector<ReceivedKey> keys;
    std::vector<uint16_t> heldKeys;
    std::function<bool()> modalStep;
};

} // namespace FenrowHost
