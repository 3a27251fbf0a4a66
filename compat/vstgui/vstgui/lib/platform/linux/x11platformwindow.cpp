/*
 * Embeds a child X window in a host's X window and drives it from the host's run loop. open makes
 * a private xcb connection, creates the child with the parent's depth and visual, and wraps it in
 * a cairo xcb surface. It then registers the connection's descriptor and a periodic tick with the
 * run loop; both lead to processEvents. processEvents polls every queued event, routes it to an
 * open popup or translates it into library events for the listener, then draws the collected dirty
 * rectangles in one pass. Library timers and popup menus are owned here and torn down in close,
 * which the destructor also calls.
 */
#include "x11platformwindow.h"

#include <cairo-xcb.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/cstring.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/cairo/cairodrawdevice.h"

namespace VSTGUI
{
namespace X11
{

namespace
{

// xcb replies are allocated with malloc and must be released with free; Reply ties that to scope
// so early returns cannot leak them.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T* p)
{
    return Reply<T>(p, &std::free);
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    // Passing 0 for only_if_exists makes the server create the atom if needed; a failed request
    // gives XCB_ATOM_NONE.
    auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_visualtype_t* findVisual(xcb_screen_t* screen, xcb_visualid_t id)
{
    // Searches every depth the screen allows for the visual with this ID, returning nullptr if
    // none has it.
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths))
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id)
                return v.data;
    return nullptr;
}

// The menu's entries as the popup draws them.
std::vector<PopupItem> popupItemsOf(COptionMenu& menu)
{
    std::vector<PopupItem> items;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
    {
        const auto entry = menu.getEntry(i);
        PopupItem item;
        // A missing entry still becomes an item, a separator, so item indices stay equal to entry
        // indices and a chosen path maps back through getEntry.
        if (!entry)
        {
            item.separator = true;
            items.push_back(item);
            continue;
        }
        item.title = entry->getTitle().getString();
        item.separator = entry->isSeparator();
        item.checked = entry->isChecked();
        item.enabled = entry->isEnabled();
        // Submenus are converted recursively, so the path of a choice can go several levels deep.
        if (COptionMenu* sub = entry->getSubmenu())
            item.submenu = popupItemsOf(*sub);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

// The host signals the connection's descriptor: read what arrived.
class PlatformWindow::EventHandler final : public IEventHandler
{
public:
    explicit EventHandler(PlatformWindow& w) : window(w) {}
    void onEvent() override { window.processEvents(); }

private:
    PlatformWindow& window;
};

// The window's own tick: also drains events for hosts that never signal.
class PlatformWindow::TimerHandler final : public ITimerHandler
{
public:
    explicit TimerHandler(PlatformWindow& w) : window(w) {}
    void onTimer() override
    {
        // Timers stopped since the last tick are freed here, outside any of their own callbacks,
        // before events are read.
        window.releaseRetiredTimers();
        window.processEvents();
    }

private:
    PlatformWindow& window;
};

// A library timer (startTimer) on the host's run loop.
class PlatformWindow::CallbackTimer final : public ITimerHandler
{
public:
    explicit CallbackTimer(TimerCallback cb) : callback(std::move(cb)) {}
    void onTimer() override
    {
        // A stopped timer lives on in retiredTimers until the next tick; active keeps it from
        // calling back in that time.
        if (active && callback)
            callback();
    }
    bool active{true};

private:
    TimerCallback callback;
};

PlatformWindow::PlatformWindow(SharedPointer<IRunLoop> loop) : runLoop(std::move(loop)) {}

PlatformWindow::~PlatformWindow() noexcept
{
    close();
}

bool PlatformWindow::open(void* parent, PlatformType parentType,
                          IPlatformWindowListener* windowListener)
{
    // Only one open is allowed at a time, only with an X11 embed parent and a run loop. Every
    // failure below disconnects and leaves window at 0, so open can be tried again.
    if (window != 0 || parent == nullptr || parentType != PlatformType::kX11EmbedWindowID ||
        !runLoop)
        return false;
    // The parent pointer carries the X window ID as an integer value, not an address.
    const auto parentWindow = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent));

    // A null display name makes xcb use the DISPLAY environment variable. xcb_connect returns a
    // connection object even on failure, and that object must still be disconnected.
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
    {
        xcb_disconnect(connection);
        connection = nullptr;
        return false;
    }
    // The child takes the parent's screen, visual and depth, so it can be
    // drawn into the host's window as part of it.
    auto geometry = reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, parentWindow), nullptr));
    auto attributes = reply(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, parentWindow), nullptr));
    if (!geometry || !attributes)
    {
        xcb_disconnect(connection);
        connection = nullptr;
        return false;
    }
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it))
        if (it.data->root == geometry->root)
            screen = it.data;
    visual = attributes->visual;
    xcb_visualtype_t* visualType = screen ? findVisual(screen, visual) : nullptr;
    if (visualType == nullptr)
    {
        xcb_disconnect(connection);
        connection = nullptr;
        return false;
    }

    listener = windowListener;
    window = xcb_generate_id(connection);
    // With no background pixmap the server does not clear the window before an expose, so old
    // contents stay until redrawn.
    const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                   XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                   XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // X rejects windows of zero width or height, so each side is at least 1: a 0 by 0 size opens a
    // 1 by 1 window.
    const auto width = static_cast<uint16_t>(std::max<CCoord>(size.getWidth(), 1.));
    const auto height = static_cast<uint16_t>(std::max<CCoord>(size.getHeight(), 1.));
    xcb_create_window(connection, geometry->depth, window, parentWindow,
                      static_cast<int16_t>(size.left), static_cast<int16_t>(size.top), width,
                      height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask, values);
    setXEmbedInfo();
    surface = cairo_xcb_surface_create(connection, window, visualType, width, height);
    keyMap.load(connection);
    xcb_map_window(connection, window);

    eventHandler = std::make_unique<EventHandler>(*this);
    timerHandler = std::make_unique<TimerHandler>(*this);
    // Handlers are created before they are registered, and close unregisters them before freeing
    // them.
    runLoop->registerEventHandler(xcb_get_file_descriptor(connection), eventHandler.get());
    runLoop->registerTimer(kTimerInterval, timerHandler.get());
    // Marking the whole frame dirty makes the first processEvents draw it.
    invalidRect(CRect(0., 0., size.getWidth(), size.getHeight()));
    xcb_flush(connection);
    return true;
}

void PlatformWindow::setXEmbedInfo()
{
    // XEMBED protocol version 0, mapped.
    const xcb_atom_t info = internAtom(connection, "_XEMBED_INFO");
    if (info == XCB_ATOM_NONE)
        return;
    const uint32_t data[] = {0, 1};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, info, info, 32, 2, data);
}

void PlatformWindow::close()
{
    // Calling close twice, or on a window never opened, does nothing.
    if (window == 0)
        return;
    // A menu still open goes with its window; its result is not delivered.
    popup.reset();
    closedPopup.reset();
    // Handlers and timers leave the run loop before they are freed, so the loop never calls into
    // freed objects.
    if (runLoop)
    {
        runLoop->unregisterEventHandler(eventHandler.get());
        runLoop->unregisterTimer(timerHandler.get());
        for (auto& t : timers)
            runLoop->unregisterTimer(t.second.get());
    }
    timers.clear();
    retiredTimers.clear();
    eventHandler.reset();
    timerHandler.reset();
    if (surface)
    {
        // Cairo keeps a device per xcb connection, found again by the
        // connection's address: finish it before the connection goes, or a
        // later window whose connection lands at the same address draws
        // through the stale one (and stays empty).
        cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(surface));
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        surface = nullptr;
        if (device)
        {
            cairo_device_finish(device);
            cairo_device_destroy(device);
        }
    }
    // The window is destroyed and flushed before the connection it belongs to is closed.
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    xcb_disconnect(connection);
    connection = nullptr;
    window = 0;
    screen = nullptr;
    listener = nullptr;
    // Rectangles left from this session are dropped so a later open does not draw them.
    dirty.clear();
}

bool PlatformWindow::setSize(const CRect& pixelRect)
{
    // The size is kept even while closed, and open creates the window with it.
    size = pixelRect;
    if (window == 0)
        return true;
    // Positions go through int32_t so a negative one keeps its two's complement bits: -5 becomes
    // 0xFFFFFFFB, which the server reads back as -5. Sizes are clamped to at least 1, as in open.
    const uint32_t values[] = {static_cast<uint32_t>(static_cast<int32_t>(pixelRect.left)),
                               static_cast<uint32_t>(static_cast<int32_t>(pixelRect.top)),
                               static_cast<uint32_t>(std::max<CCoord>(pixelRect.getWidth(), 1.)),
                               static_cast<uint32_t>(std::max<CCoord>(pixelRect.getHeight(), 1.))};
    xcb_configure_window(connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // The cairo surface does not follow the window by itself, so it gets the same clamped size.
    cairo_xcb_surface_set_size(surface, static_cast<int>(values[2]), static_cast<int>(values[3]));
    invalidRect(CRect(0., 0., pixelRect.getWidth(), pixelRect.getHeight()));
    xcb_flush(connection);
    return true;
}

void PlatformWindow::invalidRect(const CRect& pixelRect)
{
    CRect r(pixelRect);
    // Rectangles are first clipped to the frame, so parts outside it, and empty results, are
    // dropped.
    r.bound(CRect(0., 0., size.getWidth(), size.getHeight()));
    if (r.isEmpty())
        return;
    for (auto& d : dirty)
    {
        // A rectangle is merged into the first dirty one it overlaps: 0,0 to 10,10 plus 5,5 to
        // 20,20 becomes 0,0 to 20,20. Rectangles that do not overlap are kept as separate entries,
        // each drawn on its own.
        if (d.rectOverlap(r))
        {
            d.unite(r);
            return;
        }
    }
    dirty.push_back(r);
}

uint32_t PlatformWindow::startTimer(uint32_t intervalMs, TimerCallback callback)
{
    // 0 means no timer was started, both on missing input and on failed registration.
    if (!runLoop || !callback)
        return 0;
    auto timer = std::make_unique<CallbackTimer>(std::move(callback));
    // An interval of 0 ms is raised to 1.
    if (!runLoop->registerTimer(std::max<uint32_t>(intervalMs, 1), timer.get()))
        return 0;
    // An ID is taken only once the run loop has accepted the timer.
    const uint32_t id = nextTimerID++;
    timers.emplace(id, std::move(timer));
    return id;
}

void PlatformWindow::stopTimer(uint32_t timerID)
{
    auto it = timers.find(timerID);
    if (it == timers.end())
        return;
    if (runLoop)
        runLoop->unregisterTimer(it->second.get());
    // The timer may be stopping itself from inside its callback: it is freed
    // at the window's next tick.
    it->second->active = false;
    // timers.erase then drops only the emptied pointer; the object itself has moved to
    // retiredTimers.
    retiredTimers.push_back(std::move(it->second));
    timers.erase(it);
}

void PlatformWindow::releaseRetiredTimers()
{
    retiredTimers.clear();
}

void* PlatformWindow::getPlatformHandle() const
{
    // The X window ID serves as the handle, giving a null pointer while closed.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

bool PlatformWindow::showPopup(std::vector<PopupItem> items, const CPoint& where,
                               PopupMenu::Callback callback)
{
    if (window == 0 || items.empty())
        return false;
    // A popup already open is cancelled and moved to closedPopup, which processEvents or close
    // frees later.
    if (popup)
    {
        popup->cancel();
        closedPopup = std::move(popup);
    }
    // The popup is placed in root coordinates, one pixel right of and below the translated point.
    // If translation fails, nothing is shown and false is returned.
    auto root = reply(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, window, screen->root, static_cast<int16_t>(where.x),
                                  static_cast<int16_t>(where.y)),
        nullptr));
    if (!root)
        return false;
    popup = std::make_unique<PopupMenu>(connection, screen, std::move(items), root->dst_x + 1,
                                        root->dst_y + 1,
                                        [this, callback](const std::vector<int>& path)
                                        {
                                            // The menu object is freed after the event that closed
                                            // it.
                                            closedPopup = std::move(popup);
                                            if (callback)
                                                callback(path);
                                        });
    return true;
}

bool PlatformWindow::popupOptionMenu(COptionMenu* menu, const CPoint& where,
                                     MenuResultCallback result)
{
    if (menu == nullptr || menu->getNbEntries() == 0)
        return false;
    // The shared pointer keeps the menu alive until the popup's callback has run.
    SharedPointer<COptionMenu> rootMenu(menu);
    return showPopup(popupItemsOf(*menu), where,
                     [rootMenu, result](const std::vector<int>& path)
                     {
                         // Follow the path down to the submenu that holds the choice.
                         COptionMenu* target = rootMenu;
                         // Every index but the last picks a submenu from the menu reached so far:
                         // path {2, 0} opens entry 2's submenu and reports entry 0 of it.
                         for (size_t i = 0; i + 1 < path.size() && target; ++i)
                         {
                             const auto entry = target->getEntry(path[i]);
                             target = entry ? entry->getSubmenu() : nullptr;
                         }
                         if (!result)
                             return;
                         // An empty path, or one that leads to no submenu, reports index -1 on the
                         // root menu.
                         if (path.empty() || target == nullptr)
                             result(rootMenu, -1);
                         else
                             result(target, path.back());
                     });
}

void PlatformWindow::processEvents()
{
    // A call made while events are being handled, from a handler or a nested tick, returns at once
    // instead of reading the queue again.
    if (window == 0 || processing)
        return;
    processing = true;
    // The window may be closed by what an event sets off (a menu action
    // closing the editor): stop reading as soon as it is.
    while (connection != nullptr)
    {
        // Polling never blocks, and the loop ends when the queue is empty.
        xcb_generic_event_t* raw = xcb_poll_for_event(connection);
        if (raw == nullptr)
            break;
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        handleEvent(*event);
    }
    processing = false;
    // Only after the batch is a popup closed by one of its events freed. Then every dirty
    // rectangle gathered during the batch is drawn in one pass.
    closedPopup.reset();
    drawDirty();
}

void PlatformWindow::dispatch(Event& event)
{
    if (listener)
        listener->platformOnEvent(event);
}

void PlatformWindow::handleEvent(const xcb_generic_event_t& event)
{
    // The popup shares this connection and sees every event first; whatever it consumes does not
    // reach the listener.
    if (popup && popup->handleEvent(event))
        return;
    // The top bit marks events sent by another client, so masking it treats those like ordinary
    // ones.
    switch (event.response_type & 0x7f)
    {
    case XCB_EXPOSE:
    {
        // The whole frame, whatever part is exposed: some hosts show an
        // embedded window again with nothing in it.
        invalidRect(CRect(0., 0., size.getWidth(), size.getHeight()));
        break;
    }
    case XCB_BUTTON_PRESS:
    {
        const auto& ev = reinterpret_cast<const xcb_button_press_event_t&>(event);
        // Events for other windows on this connection, such as the popup's, are skipped.
        if (ev.event != window)
            break;
        // Wheel presses become wheel events only, and their releases are dropped below, so no down
        // or up event is sent for them.
        if (InputTranslator::isWheelButton(ev.detail))
        {
            auto wheel = InputTranslator::wheelEvent(ev);
            dispatch(wheel);
            break;
        }
        // A click takes the keyboard focus, as a focused plug-in window
        // in a DAW has it.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, ev.time);
        auto down = input.downEvent(ev);
        dispatch(down);
        break;
    }
    case XCB_BUTTON_RELEASE:
    {
        const auto& ev = reinterpret_cast<const xcb_button_release_event_t&>(event);
        if (ev.event != window || InputTranslator::isWheelButton(ev.detail))
            break;
        auto up = input.upEvent(ev);
        dispatch(up);
        break;
    }
    case XCB_MOTION_NOTIFY:
    {
        const auto& ev = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        if (ev.event != window)
            break;
        auto move = InputTranslator::moveEvent(ev);
        dispatch(move);
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    {
        const auto& ev = reinterpret_cast<const xcb_key_press_event_t&>(event);
        // Press and release share one event layout; the response type decides KeyDown or KeyUp.
        KeyboardEvent key((event.response_type & 0x7f) == XCB_KEY_PRESS ? EventType::KeyDown
                                                                        : EventType::KeyUp);
        keyMap.translate(ev, key);
        dispatch(key);
        break;
    }
    case XCB_LEAVE_NOTIFY:
    {
        const auto& ev = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
        if (ev.event != window)
            break;
        MouseExitEvent exit;
        exit.mousePosition = CPoint(ev.event_x, ev.event_y);
        exit.modifiers = InputTranslator::modifiersFromState(ev.state);
        dispatch(exit);
        break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
    {
        const auto& ev = reinterpret_cast<const xcb_focus_in_event_t&>(event);
        if (ev.event == window && listener)
            listener->platformOnActivate((event.response_type & 0x7f) == XCB_FOCUS_IN);
        break;
    }
    case XCB_MAPPING_NOTIFY:
        // The server changed the keyboard mapping, so the table is read again and later keys
        // translate with the new one.
        keyMap.load(connection);
        break;
    default:
        break;
    }
}

void PlatformWindow::drawDirty()
{
    if (window == 0 || surface == nullptr || listener == nullptr || dirty.empty())
        return;
    // Moving the rectangles out first means any invalidRect made while drawing starts a new list
    // for the next batch; clear makes sure the moved-from vector is empty.
    auto rects = std::move(dirty);
    dirty.clear();
    {
        Cairo::DrawDevice device(surface);
        for (const auto& r : rects)
            listener->platformDrawRect(device, r);
        // The device is flushed and destroyed before the surface is flushed and the requests are
        // sent to the server.
        device.flush();
    }
    cairo_surface_flush(surface);
    if (connection)
        xcb_flush(connection);
}

} // namespace X11
} // namespace VSTGUI
