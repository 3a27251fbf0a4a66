// Opens a plug-in's editor (IPlugView) in a top-level X11 window the way a
// Linux host does: the view is attached as "X11EmbedWindowID" to the host's
// window, finds the host's run loop through the IPlugFrame, may ask for a
// new size and gets a content scale. Input is delivered as real X input
// through XTest (pointer and keyboard with focus and grabs), and the window
// can be captured as pixels or saved as a PNG.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "runloop.h"
#include "windowimage.h"

namespace FenrowHost
{

// Writes the picture as a PNG file.
bool savePng(const WindowImage& image, const std::string& path);

struct EditorHostOptions
{
    // Empty: the DISPLAY environment variable.
    std::string display;
    // False: the run loop never calls the plug-in's file-descriptor handlers.
    bool signalFileDescriptors = true;
};

class PlugFrame;

class EditorHost
{
public:
    // Connects to the X server; answers null and fills error when it cannot.
    static std::unique_ptr<EditorHost> create(const EditorHostOptions& options, std::string& error);
    ~EditorHost();

    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // Attaches the view to the host's window (made to the view's size and
    // mapped) and keeps a reference to it until close().
    bool open(Steinberg::IPlugView* view, std::string& error);
    // Detaches the view (removed, setFrame(nullptr)) and drops the reference.
    void close();
    bool isOpen() const { return view != nullptr; }
    Steinberg::IPlugView* plugView() const { return view; }

    // Asks the view to scale its content (IPlugViewContentScaleSupport).
    bool setContentScale(float factor);

    // Hides or shows the host window with the view in it, as hosts do
    // when their plug-in window is closed and opened again.
    void setVisible(bool visible);
    // Gives the keyboard focus back to the host window, as a host does when
    // the user works in its own window.
    void focusHostWindow();

    RunLoop& runLoop() { return *loop; }
    void runFor(std::chrono::milliseconds duration);
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

    xcb_window_t window() const { return hostWindow; }
    // The size of the host window as the X server has it.
    Steinberg::ViewRect windowSize();
    // The windows the plug-in made inside the host's window.
    std::vector<xcb_window_t> childWindows();
    // Every size the view asked for through IPlugFrame::resizeView.
    const std::vector<Steinberg::ViewRect>& resizeRequests() const;

    // The host window's pixels, child windows included.
    WindowImage capture();

    // Real input through XTest; positions are relative to the host window.
    void movePointer(int x, int y);
    void pressButton(int button);
    void releaseButton(int button);
    void click(int x, int y, int button = 1);
    void drag(int fromX, int fromY, int toX, int toY, int steps = 8, int button = 1);
    void pressKey(uint32_t keysym);
    void releaseKey(uint32_t keysym);
    void tapKey(uint32_t keysym);
    // Waits until the X server has handled everything sent so far, then lets
    // the run loop work for a moment.
    void settle(std::chrono::milliseconds duration = std::chrono::milliseconds(60));

    // Keys that reached the host window itself and were offered to the
    // view through IPlugView::onKeyDown; with their answers.
    struct ForwardedKey
    {
        char16_t character;
        int16_t virtualKey;
        Steinberg::tresult result;
    };
    const std::vector<ForwardedKey>& forwardedKeys() const { return keysToView; }

private:
    EditorHost() = default;
    bool connect(const EditorHostOptions& options, std::string& error);
    void resizeWindow(int width, int height);
    void handleHostEvents();
    void forwardKey(const xcb_key_press_event_t& event, bool down);
    uint8_t keycodeFor(uint32_t keysym);
    uint32_t keysymFor(uint8_t keycode, bool shifted);
    void loadKeyboardMapping();
    void flushAndSync();

    friend class PlugFrame;
    void onResizeRequest(Steinberg::IPlugView* requester, Steinberg::ViewRect* newSize);

    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t hostWindow = 0;
    Steinberg::IPtr<RunLoop> loop;
    Steinberg::IPtr<PlugFrame> frame;
    Steinberg::IPlugView* view = nullptr; // one reference while open
    std::vector<Steinberg::ViewRect> resizes;
    std::vector<ForwardedKey> keysToView;

    uint8_t minKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<uint32_t> keymap;
};

} // namespace FenrowHost
