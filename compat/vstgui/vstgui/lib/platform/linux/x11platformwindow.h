// The editor window on Linux: an X11 child window of the host's window
// ("X11EmbedWindowID"), announced with the XEMBED info property and drawn
// through a cairo xcb surface. X events and timers run through the host's
// run loop (X11::IRunLoop), never a thread of our own. Hosts differ: some
// never signal the connection's descriptor, so the window's timer drains
// pending events as well; some leave an embedded window black when it is
// shown again, so every exposure redraws the whole frame.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <vector>

#include "vstgui/lib/platform/iplatformwindow.h"
#include "vstgui/lib/platform/platform_x11.h"
#include "x11inputtranslator.h"
#include "x11popupmenu.h"

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{
namespace X11
{

class PlatformWindow : public IPlatformWindow, public IX11Frame
{
public:
    // Interval of the window's own timer: drains X events, draws what is
    // dirty.
    static constexpr uint32_t kTimerInterval = 16;

    explicit PlatformWindow(SharedPointer<IRunLoop> runLoop);
    ~PlatformWindow() noexcept override;

    bool open(void* parent, PlatformType parentType, IPlatformWindowListener* listener) override;
    void close() override;
    bool isOpen() const override { return window != 0; }

    bool setSize(const CRect& pixelRect) override;
    CRect getSize() const override { return size; }
    void invalidRect(const CRect& pixelRect) override;

    uint32_t startTimer(uint32_t intervalMs, TimerCallback callback) override;
    void stopTimer(uint32_t timerID) override;

    bool popupOptionMenu(COptionMenu* menu, const CPoint& where,
                         MenuResultCallback result) override;
    // Shows a popup of these items at where (window pixels); callback gets
    // the chosen item's path once the menu closes.
    bool showPopup(std::vector<PopupItem> items, const CPoint& where, PopupMenu::Callback callback);
    void* getPlatformHandle() const override;
    uint32_t getX11WindowID() const override { return window; }

    // Reads and handles every pending X event, then draws what is dirty.
    void processEvents();
    bool hasOpenPopup() const { return popup && popup->isOpen(); }
    const PopupMenu* openPopup() const { return popup.get(); }

private:
    class EventHandler;
    class TimerHandler;
    class CallbackTimer;

    void handleEvent(const xcb_generic_event_t& event);
    void drawDirty();
    void dispatch(Event& event);
    void setXEmbedInfo();
    void releaseRetiredTimers();

    SharedPointer<IRunLoop> runLoop;
    IPlatformWindowListener* listener{nullptr};
    xcb_connection_t* connection{nullptr};
    xcb_screen_t* screen{nullptr};
    xcb_window_t window{0};
    xcb_visualid_t visual{0};
    cairo_surface_t* surface{nullptr};
    CRect size{0., 0., 1., 1.};
    std::vector<CRect> dirty;
    InputTranslator input;
    KeyMap keyMap;

    std::unique_ptr<EventHandler> eventHandler;
    std::unique_ptr<TimerHandler> timerHandler;
    std::map<uint32_t, std::unique_ptr<CallbackTimer>> timers;
    std::vector<std::unique_ptr<CallbackTimer>> retiredTimers;
    uint32_t nextTimerID{1};

    std::unique_ptr<PopupMenu> popup;
    std::unique_ptr<PopupMenu> closedPopup;
    bool processing{false};
};

} // namespace X11
} // namespace VSTGUI
