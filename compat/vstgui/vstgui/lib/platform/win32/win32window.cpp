#include "win32window.h"

#include <windows.h>
#include <windowsx.h>

#include <d2d1.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "direct2d/d2ddrawdevice.h"
#include "direct2d/d2dobjects.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "win32factory.h"
#include "win32inputtranslator.h"
#include "win32optionmenu.h"

namespace VSTGUI
{

namespace
{

using Input = Win32InputTranslator;

// The window class, registered for the module that holds this code when its
// first window opens and unregistered when its last one closes, so an
// unloaded module leaves no class behind with a dangling window procedure.
class WindowClass
{
public:
    bool acquire(WNDPROC procedure)
    {
        if (users == 0 && !registered && !registerClass(procedure))
            return false;
        registered = true;
        ++users;
        return true;
    }

    // A window destroyed from outside (with its parent) still exists while
    // it says goodbye, and its class cannot go yet: it goes with the next
    // window's closing.
    void release()
    {
        if (users == 0 || --users > 0)
            return;
        registered = !UnregisterClassW(name.c_str(), instance);
    }

    uint32_t count() const { return users; }
    HINSTANCE getInstance() const { return instance; }
    const wchar_t* getName()
    {
        if (name.empty())
            makeName();
        return name.c_str();
    }

private:
    bool registerClass(WNDPROC procedure)
    {
        instance = moduleInstance(procedure);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = procedure;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = getName();
        return RegisterClassExW(&wc) != 0;
    }

    // The module init was given, else the one this code is linked into.
    static HINSTANCE moduleInstance(WNDPROC procedure)
    {
        if (auto* factory = getPlatformFactory().asWin32Factory())
        {
            if (HINSTANCE given = factory->getInstance())
                return given;
        }
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(procedure), &module);
        return module;
    }

    // One name per copy of the library: two plug-ins that each link it
    // register classes of their own.
    void makeName()
    {
        wchar_t text[64];
        std::swprintf(text, 64, L"VSTGUIWindow%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
        name = text;
    }

    std::wstring name;
    HINSTANCE instance{nullptr};
    uint32_t users{0};
    bool registered{false};
};

WindowClass& windowClass()
{
    static WindowClass instance;
    return instance;
}

RECT toRECT(const CRect& r)
{
    return {static_cast<LONG>(std::floor(r.left)), static_cast<LONG>(std::floor(r.top)),
            static_cast<LONG>(std::ceil(r.right)), static_cast<LONG>(std::ceil(r.bottom))};
}

// Beyond this many pieces an update region is drawn as its bounding box.
constexpr DWORD kMaxUpdateRects = 16;

std::vector<CRect> regionRects(HRGN region)
{
    std::vector<CRect> rects;
    const DWORD bytes = GetRegionData(region, 0, nullptr);
    if (bytes == 0)
        return rects;
    std::vector<char> buffer(bytes);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(region, bytes, data) == 0)
        return rects;
    if (data->rdh.nCount > kMaxUpdateRects)
    {
        const RECT& b = data->rdh.rcBound;
        rects.emplace_back(b.left, b.top, b.right, b.bottom);
        return rects;
    }
    const auto* pieces = reinterpret_cast<const RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        rects.emplace_back(pieces[i].left, pieces[i].top, pieces[i].right, pieces[i].bottom);
    return rects;
}

// The system's cursors are numbered resources, as LoadCursor takes them
// whichever character set the build uses.
LPCTSTR systemCursor(CCursorType type)
{
    switch (type)
    {
    case kCursorWait:
        return IDC_WAIT;
    case kCursorHSize:
        return IDC_SIZEWE;
    case kCursorVSize:
        return IDC_SIZENS;
    case kCursorSizeAll:
        return IDC_SIZEALL;
    case kCursorNESWSize:
        return IDC_SIZENESW;
    case kCursorNWSESize:
        return IDC_SIZENWSE;
    case kCursorNotAllowed:
        return IDC_NO;
    case kCursorHand:
        return IDC_HAND;
    case kCursorIBeam:
        return IDC_IBEAM;
    case kCursorCrosshair:
        return IDC_CROSS;
    case kCursorCopy:
    case kCursorDefault:
    default:
        return IDC_ARROW;
    }
}

// The UTF-16 units of typed characters as one character (a surrogate pair
// comes as two messages).
char32_t typedCharacter(const std::vector<MSG>& messages)
{
    if (messages.empty())
        return 0;
    const auto first = static_cast<char32_t>(messages[0].wParam & 0xffff);
    if (first >= 0xd800 && first < 0xdc00 && messages.size() > 1)
    {
        const auto second = static_cast<char32_t>(messages[1].wParam & 0xffff);
        if (second >= 0xdc00 && second < 0xe000)
            return 0x10000 + ((first - 0xd800) << 10) + (second - 0xdc00);
    }
    return first;
}

} // namespace

struct Win32WindowProc
{
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
        {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self == nullptr)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        if (message == WM_NCDESTROY)
        {
            // Destroyed from outside, with the host's window: the frame
            // finds it closed.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->forgetWindow();
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        if (self->window == nullptr)
            self->window = hwnd; // messages sent while CreateWindowEx runs
        // What a message sets off may close the window and drop the last
        // reference to it.
        SharedPointer<Win32Window> keepAlive(self);
        return self->handleMessage(message, wParam, lParam);
    }
};

// Direct2D through the paint DC (a DC render target): what it draws goes
// where GDI's drawing goes, so screen captures and PrintWindow see it, and
// under Wine, whose HWND render target draws through OpenGL, it reaches the
// screen at all. One target and one device per window: the device keeps
// the Direct2D copies of the bitmaps it drew, which belong to the target.
struct Win32Window::Renderer
{
    using Target = D2DObjects::Counted<ID2D1DCRenderTarget, D2DObjects::Kind::RenderTarget>;

    // False when the target was lost: everything must be drawn again.
    bool draw(HDC dc, const CRect& client, IPlatformWindowListener& listener,
              const std::vector<CRect>& rects)
    {
        if (!target && !makeTarget())
            return true;
        const RECT bounds = toRECT(client);
        if (FAILED(target->BindDC(dc, &bounds)))
            return true;
        target->BeginDraw();
        if (!device)
            device = createD2DDrawDevice(target.get());
        for (const auto& r : rects)
            listener.platformDrawRect(*device, r);
        if (target->EndDraw() != static_cast<HRESULT>(D2DERR_RECREATE_TARGET))
            return true;
        device.reset();
        target.reset();
        return false;
    }

    bool makeTarget()
    {
        const auto* factory = getPlatformFactory().asWin32Factory();
        ID2D1Factory* d2d = factory ? factory->getD2DFactory() : nullptr;
        if (!d2d)
            return false;
        const auto properties = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_DEFAULT,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE));
        COM::Ptr<ID2D1DCRenderTarget> made;
        if (FAILED(d2d->CreateDCRenderTarget(&properties, made.adoptPtr())))
            return false;
        target = Target(std::move(made));
        return true;
    }

    Target target;
    std::unique_ptr<IDrawDevice> device;
};

Win32Window::Win32Window() = default;

Win32Window::~Win32Window() noexcept
{
    close();
}

uint32_t Win32Window::getOpenWindowCount()
{
    return windowClass().count();
}

const wchar_t* Win32Window::getWindowClassName()
{
    return windowClass().getName();
}

bool Win32Window::open(void* parent, PlatformType parentType,
                       IPlatformWindowListener* windowListener)
{
    if (window != nullptr || parent == nullptr ||
        (parentType != PlatformType::kHWND && parentType != PlatformType::kDefaultNative))
        return false;
    auto* parentHandle = static_cast<HWND>(parent);
    if (!IsWindow(parentHandle) || !windowClass().acquire(Win32WindowProc::procedure))
        return false;
    listener = windowListener;
    parentWindow = parentHandle;
    const RECT r = toRECT(size);
    HWND created = CreateWindowExW(
        0, windowClass().getName(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
        r.left, r.top, std::max<LONG>(r.right - r.left, 1), std::max<LONG>(r.bottom - r.top, 1),
        parentHandle, nullptr, windowClass().getInstance(), this);
    if (created == nullptr)
    {
        listener = nullptr;
        parentWindow = nullptr;
        windowClass().release();
        return false;
    }
    window = created;
    renderer = std::make_unique<Renderer>();
    invalidRect(CRect(0., 0., size.getWidth(), size.getHeight()));
    return true;
}

void Win32Window::close()
{
    if (window == nullptr)
        return;
    // A menu still open goes with its window; its result is not delivered.
    if (menuOpen)
        EndMenu();
    for (const auto& timer : timers)
        KillTimer(window, timer.first);
    releaseCapture();
    HWND closing = window;
    // The focus goes back where it came from rather than nowhere.
    if (GetFocus() == closing && previousFocus && IsWindow(previousFocus))
        SetFocus(previousFocus);
    // The messages of its destruction are no longer ours (this may be the
    // destructor running).
    SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
    DestroyWindow(closing);
    forgetWindow();
}

void Win32Window::forgetWindow()
{
    timers.clear();
    listener = nullptr;
    renderer.reset();
    capturing = false;
    window = nullptr;
    parentWindow = nullptr;
    previousFocus = nullptr;
    trackingLeave = false;
    windowClass().release();
}

bool Win32Window::setSize(const CRect& pixelRect)
{
    size = pixelRect;
    if (window == nullptr)
        return true;
    const RECT r = toRECT(pixelRect);
    resizing = true;
    SetWindowPos(window, nullptr, r.left, r.top, std::max<LONG>(r.right - r.left, 1),
                 std::max<LONG>(r.bottom - r.top, 1), SWP_NOZORDER | SWP_NOACTIVATE);
    resizing = false;
    invalidRect(CRect(0., 0., pixelRect.getWidth(), pixelRect.getHeight()));
    return true;
}

void Win32Window::invalidRect(const CRect& pixelRect)
{
    if (window == nullptr)
        return;
    CRect r(pixelRect);
    r.bound(CRect(0., 0., size.getWidth(), size.getHeight()));
    if (r.isEmpty())
        return;
    const RECT dirty = toRECT(r);
    InvalidateRect(window, &dirty, FALSE);
}

uint32_t Win32Window::startTimer(uint32_t intervalMs, TimerCallback callback)
{
    if (window == nullptr || !callback)
        return 0;
    const uintptr_t id = nextTimerID++;
    if (SetTimer(window, id, std::max<uint32_t>(intervalMs, USER_TIMER_MINIMUM), nullptr) == 0)
        return 0;
    timers.emplace(id, std::make_shared<TimerCallback>(std::move(callback)));
    return static_cast<uint32_t>(id);
}

void Win32Window::stopTimer(uint32_t timerID)
{
    auto it = timers.find(timerID);
    if (it == timers.end())
        return;
    if (window)
        KillTimer(window, it->first);
    // A callback stopping its own timer keeps running: onTimer holds it.
    timers.erase(it);
}

void Win32Window::onTimer(uintptr_t timerID)
{
    auto it = timers.find(timerID);
    if (it == timers.end())
        return;
    const std::shared_ptr<TimerCallback> callback = it->second;
    (*callback)();
}

bool Win32Window::popupOptionMenu(COptionMenu* menu, const CPoint& where,
                                  MenuResultCallback result)
{
    if (window == nullptr || menu == nullptr || menu->getNbEntries() == 0 || menuOpen)
        return false;
    SharedPointer<Win32Window> keepAlive(this);
    SharedPointer<COptionMenu> rootMenu(menu);
    const Win32OptionMenu nativeMenu(*menu);
    POINT screen{static_cast<LONG>(where.x), static_cast<LONG>(where.y)};
    ClientToScreen(window, &screen);
    // The menu takes the mouse: a drag held so far ends here.
    releaseCapture();
    menuOpen = true;
    const auto choice = nativeMenu.track(window, CPoint(screen.x, screen.y));
    menuOpen = false;
    if (window == nullptr || !result)
        return true;
    if (choice.menu)
        result(choice.menu, choice.index);
    else
        result(rootMenu, -1);
    return true;
}

void Win32Window::setMouseCursor(CCursorType type)
{
    cursor = LoadCursor(nullptr, systemCursor(type));
    POINT p;
    if (window && GetCursorPos(&p) && WindowFromPoint(p) == window)
        SetCursor(cursor);
}

bool Win32Window::dispatch(Event& event)
{
    if (listener == nullptr)
        return false;
    event.timestamp = static_cast<uint64_t>(GetMessageTime()) & 0xffffffffu;
    return listener->platformOnEvent(event);
}

intptr_t Win32Window::defaultHandling(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (window == nullptr)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

intptr_t Win32Window::handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message)
    {
    case WM_PAINT:
        paint();
        return 0;
    case WM_PRINTCLIENT:
        drawRects(reinterpret_cast<HDC>(wParam),
                  {CRect(0., 0., size.getWidth(), size.getHeight())});
        return 0;
    case WM_ERASEBKGND:
        return 1; // every pixel is drawn by the frame
    case WM_SIZE:
        onSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_TIMER:
        onTimer(wParam);
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(wParam, lParam);
        return 0;
    case WM_MOUSELEAVE:
        onMouseLeave();
        return 0;
    case WM_CAPTURECHANGED:
        if (capturing && reinterpret_cast<HWND>(lParam) != window)
            onCaptureLost();
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        return onWheel(message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return onKey(message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (listener)
            listener->platformOnActivate(message == WM_SETFOCUS);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && cursor)
        {
            SetCursor(cursor);
            return TRUE;
        }
        return defaultHandling(message, wParam, lParam);
    case WM_GETDLGCODE:
        // In a host's dialog, arrows, Tab and Enter are ours too.
        return DLGC_WANTALLKEYS;
    default:
        break;
    }
    if (Input::isButtonDown(message))
    {
        onButtonDown(message, wParam, lParam);
        return message == WM_XBUTTONDOWN || message == WM_XBUTTONDBLCLK ? TRUE : 0;
    }
    if (Input::isButtonUp(message))
    {
        onButtonUp(message, wParam, lParam);
        return message == WM_XBUTTONUP ? TRUE : 0;
    }
    return defaultHandling(message, wParam, lParam);
}

void Win32Window::takeFocus()
{
    if (GetFocus() == window)
        return;
    HWND previous = SetFocus(window);
    if (previous && previous != window && !IsChild(window, previous))
        previousFocus = previous;
}

void Win32Window::releaseCapture()
{
    if (!capturing)
        return;
    // Cleared first: the WM_CAPTURECHANGED this sends is no loss.
    capturing = false;
    if (window && GetCapture() == window)
        ReleaseCapture();
}

void Win32Window::onButtonDown(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // A click takes the keyboard focus, as a focused plug-in window has it.
    takeFocus();
    if (!capturing)
    {
        capturing = true;
        SetCapture(window);
    }
    auto event = Input::downEvent(message, wParam, lParam, Input::keyboardModifiers());
    dispatch(event);
}

void Win32Window::onButtonUp(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The flags of a release no longer hold the released button.
    if (Input::buttonsFromFlags(wParam).empty())
        releaseCapture();
    auto event = Input::upEvent(message, wParam, lParam, Input::keyboardModifiers());
    dispatch(event);
}

void Win32Window::onMouseMove(uintptr_t wParam, intptr_t lParam)
{
    if (!trackingLeave)
    {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
        trackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    auto event = Input::moveEvent(wParam, lParam, Input::keyboardModifiers());
    // Windows repeats a move when nothing moved (after a click, a capture
    // change); the frame sees each position once.
    if (event.mousePosition == lastMove.mousePosition && event.buttonState == lastMove.buttonState &&
        event.modifiers == lastMove.modifiers)
        return;
    lastMove.mousePosition = event.mousePosition;
    lastMove.buttonState = event.buttonState;
    lastMove.modifiers = event.modifiers;
    dispatch(event);
}

void Win32Window::onMouseLeave()
{
    trackingLeave = false;
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    MouseExitEvent event;
    event.mousePosition = CPoint(p.x, p.y);
    event.modifiers = Input::keyboardModifiers();
    lastMove.mousePosition = CPoint(-1., -1.);
    dispatch(event);
}

void Win32Window::onCaptureLost()
{
    // Another window took the mouse in the middle of a drag: the view that
    // had the press cancels what it did.
    capturing = false;
    MouseCancelEvent event;
    dispatch(event);
}

intptr_t Win32Window::onWheel(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Where the pointer was when the message was queued, on the screen: Wine
    // packs a horizontal wheel's lParam in client coordinates, Windows in
    // screen ones.
    const DWORD position = GetMessagePos();
    POINT p{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    ScreenToClient(window, &p);
    auto event =
        Input::wheelEvent(message, wParam, CPoint(p.x, p.y), Input::keyboardModifiers());
    if (dispatch(event) || window == nullptr)
        return 0;
    // Not ours: DefWindowProc hands it on to the parent.
    return defaultHandling(message, wParam, lParam);
}

intptr_t Win32Window::onKey(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // The host's loop has translated the key already: its characters wait
    // in the queue and travel with the key.
    std::vector<MSG> typed;
    if (down)
    {
        const UINT charMessage = message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        MSG msg;
        while (typed.size() < 2 &&
               PeekMessageW(&msg, window, charMessage, charMessage, PM_REMOVE | PM_NOYIELD))
            typed.push_back(msg);
    }
    const VirtualKey virt = Input::virtualKeyOf(wParam, lParam);
    const char32_t character =
        Input::characterFor(virt, typedCharacter(typed), Input::keyCharacter(wParam));
    auto event = Input::keyEvent(down ? EventType::KeyDown : EventType::KeyUp, wParam, lParam,
                                 Input::keyboardModifiers(), character);
    if (dispatch(event) || window == nullptr)
        return 0;
    // Nobody in the window wanted it: back to where the focus was before,
    // characters and all.
    if (HWND target = keyTarget())
    {
        SendMessageW(target, message, wParam, lParam);
        for (const MSG& msg : typed)
            SendMessageW(target, msg.message, msg.wParam, msg.lParam);
        return 0;
    }
    return defaultHandling(message, wParam, lParam);
}

HWND Win32Window::keyTarget() const
{
    if (previousFocus && IsWindow(previousFocus) && previousFocus != window)
        return previousFocus;
    if (parentWindow && IsWindow(parentWindow))
        return parentWindow;
    return nullptr;
}

void Win32Window::onSize(int width, int height)
{
    if (resizing || listener == nullptr)
        return;
    if (width == static_cast<int>(size.getWidth()) && height == static_cast<int>(size.getHeight()))
        return;
    size.setWidth(width);
    size.setHeight(height);
    listener->platformOnSizeChanged(CRect(0., 0., width, height));
}

void Win32Window::paint()
{
    std::vector<CRect> rects;
    if (HRGN region = CreateRectRgn(0, 0, 0, 0))
    {
        if (GetUpdateRgn(window, region, FALSE) > NULLREGION)
            rects = regionRects(region);
        DeleteObject(region);
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc && !rects.empty())
        drawRects(dc, rects);
    EndPaint(window, &ps);
}

void Win32Window::drawRects(HDC dc, const std::vector<CRect>& rects)
{
    if (listener == nullptr || renderer == nullptr || dc == nullptr)
        return;
    // Held here: a close from inside the drawing frees it afterwards.
    auto active = std::move(renderer);
    const bool kept = active->draw(dc, CRect(0., 0., size.getWidth(), size.getHeight()),
                                   *listener, rects);
    if (window == nullptr)
        return;
    renderer = std::move(active);
    if (!kept)
        invalidRect(CRect(0., 0., size.getWidth(), size.getHeight()));
}

} // namespace VSTGUI
