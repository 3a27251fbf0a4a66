/*
 * Shows a plug-in's editor in an X window of its own, using xcb, and drives it as a user would.
 * connect opens the display, checks for XTEST, creates the run loop, the PlugFrame and the host
 * window, and has the run loop watch the X connection. open embeds an IPlugView in that window and
 * resizes the window whenever the view asks. Key events that arrive at the host window are
 * translated into VST key calls. Pointer and keyboard input is synthesised through XTEST, and
 * capture reads the window's pixels back for comparison or for savePng.
 */
#include "editorhost.h"
#include "pointergestures.h"
#include "viewattachment.h"

#include <cairo.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>


namespace FenrowHost
{

using namespace Steinberg;

namespace
{

// The SDK's virtual key codes and key modifiers (pluginterfaces/base/keycodes.h,
// which the packaged SDK lacks); the values are part of the VST3 ABI.
enum : int16_t
{
    kVstKeyBack = 1,
    kVstKeyTab = 2,
    kVstKeyReturn = 4,
    kVstKeyEscape = 6,
    kVstKeySpace = 7,
    kVstKeyLeft = 11,
    kVstKeyUp = 12,
    kVstKeyRight = 13,
    kVstKeyDown = 14,
};
enum : int16_t
{
    kVstShiftKey = 1 << 0,
    kVstAlternateKey = 1 << 1,
    kVstControlKey = 1 << 3,
};

// X keysyms the host translates itself.
enum : uint32_t
{
    kXkBackSpace = 0xff08,
    kXkTab = 0xff09,
    kXkReturn = 0xff0d,
    kXkEscape = 0xff1b,
    kXkLeft = 0xff51,
    kXkUp = 0xff52,
    kXkRight = 0xff53,
    kXkDown = 0xff54,
    kXkShiftL = 0xffe1,
};

// xcb hands back replies allocated with malloc, which must be released with free; XReply makes
// sure of that.
template <typename T> struct FreeDeleter
{
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, FreeDeleter<T>>;

} // namespace

// The host's IPlugFrame: passes resize requests to the host and offers the
// run loop, which is how Linux plug-ins find it.
class PlugFrame : public IPlugFrame
{
public:
    explicit PlugFrame(EditorHost& host) : host(&host) {}
    virtual ~PlugFrame() = default;

    // Called when the host is destroyed. From then on a plug-in that still holds the frame gets
    // kInvalidArgument for resizes and no run loop.
    void detach() { host = nullptr; }

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        if (host == nullptr || view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        // Only the view that is currently open may resize the window.
        if (view != host->view)
            return kInvalidArgument;
        host->onResizeRequest(view, newSize);
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        *obj = nullptr;
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) && host != nullptr)
            return host->loop->queryInterface(iid, obj);
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override
    {
        const uint32 count = --refCount;
        if (count == 0)
            delete this;
        return count;
    }

private:
    EditorHost* host;
    std::atomic<uint32> refCount{1};
};

bool savePng(const WindowImage& image, const std::string& path)
{
    const int width = image.width;
    const int height = image.height;
    const auto& pixels = image.pixels;
    if (width <= 0 || height <= 0)
        return false;
    // RGB24 keeps 32 bits per pixel with the top byte unused, which matches the layout of
    // WindowImage's pixels.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo requires a flush before its data is written directly and mark_dirty after.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride can be wider than width * 4, so each row is copied to its own offset.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, &pixels[static_cast<size_t>(y) * width],
                    static_cast<size_t>(width) * 4);
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

std::unique_ptr<EditorHost> EditorHost::create(const EditorHostOptions& options, std::string& error)
{
    std::unique_ptr<EditorHost> host(new EditorHost);
    // When connect fails, error holds the reason and the caller gets nullptr.
    if (!host->connect(options, error))
        return nullptr;
    return host;
}

bool EditorHost::connect(const EditorHostOptions& options, std::string& error)
{
    // A null name makes xcb read DISPLAY, which the error message below names as well.
    const char* name = options.display.empty() ? nullptr : options.display.c_str();
    int screenNumber = 0;
    connection = xcb_connect(name, &screenNumber);
    if (xcb_connection_has_error(connection))
    {
        error = "cannot connect to the X display";
        if (const char* env = name ? name : std::getenv("DISPLAY"))
            error += std::string(" ") + env;
        else
            error += " (DISPLAY is not set)";
        return false;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // screenNumber comes from the display name, so ":0.1" selects the second root; the walk stops
    // early if the server has fewer screens.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    screen = it.data;

    const auto* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    // Every synthesised pointer and key event goes through XTEST, so without it the host cannot
    // work.
    if (xtest == nullptr || !xtest->present)
    {
        error = "the X server has no XTEST extension";
        return false;
    }

    loop = owned(RunLoop::create());
    loop->setSignalFileDescriptors(options.signalFileDescriptors);
    frame = owned(new PlugFrame(*this));

    hostWindow = xcb_generate_id(connection);
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {screen->black_pixel,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                   XCB_EVENT_MASK_FOCUS_CHANGE};
    // A 100x100 placeholder; open resizes the window to the view's size before it is mapped.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, hostWindow, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
    const char title[] = "Fenrow Host";
    // sizeof(title) - 1 leaves out the terminating NUL.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, hostWindow, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof(title) - 1, title);
    loadKeyboardMapping();
    // Key events for the host window are read whenever the connection's descriptor becomes
    // readable.
    loop->watch(xcb_get_file_descriptor(connection), [this] { handleHostEvents(); });
    xcb_flush(connection);
    return true;
}

EditorHost::~EditorHost()
{
    // The view is closed first, while the frame and the window still exist. The frame is then
    // detached so the plug-in can no longer reach this object, and the descriptor is unwatched
    // before the connection closes.
    close();
    if (frame)
        frame->detach();
    frame = nullptr;
    if (connection)
    {
        if (loop)
            loop->unwatch(xcb_get_file_descriptor(connection));
        if (hostWindow)
            xcb_destroy_window(connection, hostWindow);
        xcb_disconnect(connection);
    }
    loop = nullptr;
}

void EditorHost::loadKeyboardMapping()
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    minKeycode = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XReply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, minKeycode, count), nullptr));
    if (!reply)
        return;
    keysymsPerKeycode = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    // A flat table holding keysymsPerKeycode entries for each keycode, starting at minKeycode.
    keymap.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
}

uint8_t EditorHost::keycodeFor(uint32_t keysym)
{
    if (keysymsPerKeycode <= 0)
        return 0;
    for (size_t i = 0; i < keymap.size(); ++i)
        if (keymap[i] == keysym)
            return static_cast<uint8_t>(minKeycode + i / keysymsPerKeycode);
    // 0 means the keysym has no key, and pressKey and releaseKey then do nothing.
    return 0;
}

uint32_t EditorHost::keysymFor(uint8_t keycode, bool shifted)
{
    if (keysymsPerKeycode <= 0 || keycode < minKeycode)
        return 0;
    const size_t base = static_cast<size_t>(keycode - minKeycode) * keysymsPerKeycode;
    // Column 1 holds the shifted symbol. Keycode 12 with a minimum of 8 and 7 per keycode reads
    // index 28, or 29 when shifted.
    const size_t column = (shifted && keysymsPerKeycode > 1) ? 1 : 0;
    if (base + column >= keymap.size())
        return 0;
    const uint32_t sym = keymap[base + column];
    // A key with no shifted symbol falls back to its unshifted one.
    return sym != 0 ? sym : keymap[base];
}

bool EditorHost::open(IPlugView* newView, std::string& error)
{
    if (view != nullptr)
        close();
    // This checks the platform type before any window is shown.
    if (!canOpenView(newView, kPlatformTypeX11EmbedWindowID, error))
        return false;
    const ViewRect size = requestedViewSize(newView);
    resizeWindow(size.getWidth(), size.getHeight());
    xcb_map_window(connection, hostWindow);
    flushAndSync();
    // No window manager gives focus here, so the host takes it as a DAW's
    // focused plug-in window would have it.
    focusHostWindow();

    // The view is ours from here: it may ask for a size while attaching.
    view = newView;
    // view is set before attaching because resizeView accepts only host->view, and the plug-in may
    // ask for a new size while it attaches.
    if (!attachView(newView, frame, reinterpret_cast<void*>(static_cast<uintptr_t>(hostWindow)),
                    kPlatformTypeX11EmbedWindowID, error))
    {
        view = nullptr;
        return false;
    }
    ViewRect attachedSize;
    // The view may settle on another size during attach than the one it asked for at first.
    if (viewSizeChanged(view, size, attachedSize))
        resizeWindow(attachedSize.getWidth(), attachedSize.getHeight());
    flushAndSync();
    return true;
}

void EditorHost::close()
{
    if (view == nullptr)
        return;
    IPlugView* closing = view;
    // Cleared before detaching, so a resize requested during removal is refused.
    view = nullptr;
    detachView(closing);
    if (connection)
    {
        xcb_unmap_window(connection, hostWindow);
        flushAndSync();
    }
}

void EditorHost::setVisible(bool visible)
{
    if (visible)
        xcb_map_window(connection, hostWindow);
    else
        xcb_unmap_window(connection, hostWindow);
    flushAndSync();
}

void EditorHost::focusHostWindow()
{
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, hostWindow, XCB_CURRENT_TIME);
    flushAndSync();
}

bool EditorHost::setContentScale(float factor)
{
    return setViewContentScale(view, factor);
}

void EditorHost::onResizeRequest(IPlugView* requester, ViewRect* newSize)
{
    // Every request is recorded, so resizeRequests reports them in order.
    resizes.push_back(*newSize);
    resizeWindow(newSize->getWidth(), newSize->getHeight());
    // The window has its new size at the server before the view is told.
    flushAndSync();
    confirmViewSize(requester, newSize);
}

void EditorHost::resizeWindow(int width, int height)
{
    // X refuses windows of zero width or height, so each side is at least 1.
    const uint32_t values[] = {static_cast<uint32_t>(std::max(width, 1)),
                               static_cast<uint32_t>(std::max(height, 1))};
    xcb_configure_window(connection, hostWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

void EditorHost::flushAndSync()
{
    // A round trip: everything sent before it has been handled by the server.
    XReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

ViewRect EditorHost::windowSize()
{
    XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, hostWindow), nullptr));
    if (!geometry)
        return {};
    // x and y are relative to the parent window; the rectangle spans from there to x + width, y +
    // height.
    return ViewRect(geometry->x, geometry->y, geometry->x + geometry->width,
                    geometry->y + geometry->height);
}

std::vector<xcb_window_t> EditorHost::childWindows()
{
    XReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, hostWindow), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

const std::vector<ViewRect>& EditorHost::resizeRequests() const
{
    return resizes;
}

// A round trip to the server (flushAndSync) reads the events that arrived
// meanwhile into xcb's queue, where polling the descriptor no longer sees
// them; every round of the loop therefore looks at the queue as well.
void EditorHost::runFor(std::chrono::milliseconds duration)
{
    const auto end = RunLoop::Clock::now() + duration;
    for (auto now = RunLoop::Clock::now(); now < end; now = RunLoop::Clock::now())
    {
        handleHostEvents();
        // The loop waits at most 10 ms at a time, so events already held in xcb's queue are seen
        // soon. The ceiling keeps a remaining fraction of a millisecond from rounding down to a
        // zero wait.
        loop->iterate(std::min(std::chrono::ceil<std::chrono::milliseconds>(end - now),
                               std::chrono::milliseconds(10)));
    }
    // One last pass takes in events that arrived during the final wait.
    handleHostEvents();
}

bool EditorHost::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return loop->runUntil(
        [&]
        {
            // Events are handled before each check, so done sees their effect.
            handleHostEvents();
            return done();
        },
        timeout);
}

void EditorHost::handleHostEvents()
{
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection))
    {
        std::unique_ptr<xcb_generic_event_t, FreeDeleter<xcb_generic_event_t>> event(raw);
        // The top bit only marks events sent with SendEvent, such as those from XTEST, so it is
        // masked off to get the type.
        switch (event->response_type & 0x7f)
        {
        case XCB_KEY_PRESS:
            forwardKey(*reinterpret_cast<xcb_key_press_event_t*>(event.get()), true);
            break;
        case XCB_KEY_RELEASE:
            forwardKey(*reinterpret_cast<xcb_key_press_event_t*>(event.get()), false);
            break;
        // Every other event is taken from the queue and discarded.
        default:
            break;
        }
    }
}

void EditorHost::forwardKey(const xcb_key_press_event_t& event, bool down)
{
    if (view == nullptr)
        return;
    const bool shift = (event.state & XCB_MOD_MASK_SHIFT) != 0;
    const uint32_t sym = keysymFor(event.detail, shift);
    char16_t character = 0;
    int16_t virtualKey = 0;
    switch (sym)
    {
    case kXkBackSpace:
        virtualKey = kVstKeyBack;
        break;
    case kXkTab:
        virtualKey = kVstKeyTab;
        break;
    case kXkReturn:
        virtualKey = kVstKeyReturn;
        break;
    case kXkEscape:
        virtualKey = kVstKeyEscape;
        break;
    case kXkLeft:
        virtualKey = kVstKeyLeft;
        break;
    case kXkUp:
        virtualKey = kVstKeyUp;
        break;
    case kXkRight:
        virtualKey = kVstKeyRight;
        break;
    case kXkDown:
        virtualKey = kVstKeyDown;
        break;
    // Space gives both a virtual key and a character.
    case 0x20:
        virtualKey = kVstKeySpace;
        character = u' ';
        break;
    default:
        // Printable ASCII keysyms have the same values as their characters.
        if (sym > 0x20 && sym < 0x7f)
            character = static_cast<char16_t>(sym);
        else
            return; // modifiers and keys the host does not translate
    }
    int16_t modifiers = 0;
    if (shift)
        modifiers |= kVstShiftKey;
    if (event.state & XCB_MOD_MASK_CONTROL)
        modifiers |= kVstControlKey;
    // Mod1 is reported as the alternate key.
    if (event.state & XCB_MOD_MASK_1)
        modifiers |= kVstAlternateKey;
    const tresult result = down ? view->onKeyDown(character, virtualKey, modifiers)
                                : view->onKeyUp(character, virtualKey, modifiers);
    // Only key presses are recorded, together with what the view answered.
    if (down)
        keysToView.push_back({character, virtualKey, result});
}

WindowImage EditorHost::capture()
{
    WindowImage image;
    const ViewRect size = windowSize();
    const int width = size.getWidth();
    const int height = size.getHeight();
    if (width <= 0 || height <= 0)
        return image;
    XReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, hostWindow, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr));
    if (!reply)
        return image;
    const int length = xcb_get_image_data_length(reply.get());
    const uint8_t* data = xcb_get_image_data(reply.get());
    // Depth 24 and 32 come as 32 bits per pixel, lines padded to 32 bits:
    // exactly four bytes per pixel.
    if (length < width * height * 4)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    std::memcpy(image.pixels.data(), data, image.pixels.size() * 4);
    for (auto& p : image.pixels)
        p &= 0xffffff;
    return image;
}

void EditorHost::movePointer(int x, int y)
{
    // XTEST motion on the root window takes absolute screen coordinates, so window coordinates are
    // translated first. If the translation fails, nothing moves.
    XReply<xcb_translate_coordinates_reply_t> root(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, hostWindow, screen->root, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)),
        nullptr));
    if (!root)
        return;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        root->dst_x, root->dst_y, 0);
    flushAndSync();
}

void EditorHost::pressButton(int button)
{
    // No window and no position: the button acts wherever the pointer already is.
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, static_cast<uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    flushAndSync();
}

void EditorHost::releaseButton(int button)
{
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, static_cast<uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    flushAndSync();
}

void EditorHost::click(int x, int y, int button)
{
    // Gestures are built from movePointer, pressButton and releaseButton.
    clickAt(*this, x, y, button);
}

void EditorHost::drag(int fromX, int fromY, int toX, int toY, int steps, int button)
{
    dragBetween(*this, fromX, fromY, toX, toY, steps, button);
}

void EditorHost::pressKey(uint32_t keysym)
{
    // A keysym that has no key in the current mapping is skipped silently.
    if (const uint8_t code = keycodeFor(keysym))
    {
        xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        flushAndSync();
    }
}

void EditorHost::releaseKey(uint32_t keysym)
{
    if (const uint8_t code = keycodeFor(keysym))
    {
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        flushAndSync();
    }
}

void EditorHost::tapKey(uint32_t keysym)
{
    pressKey(keysym);
    // The short pause lets the press be handled before the release.
    settle(std::chrono::milliseconds(10));
    releaseKey(keysym);
    settle();
}

void EditorHost::settle(std::chrono::milliseconds duration)
{
    flushAndSync();
    // The round trip sends everything first; running the loop then lets the plug-in react to it.
    runFor(duration);
}

} // namespace FenrowHost
