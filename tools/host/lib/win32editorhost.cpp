/*
 * Hosts a plug-in's editor in a top-level window of the host's own on Windows and drives it
 * through the system's input queue. Win32PlugFrame passes a view's resize requests to the host,
 * which records them, resizes the client area and confirms the size to the view. The window
 * procedure finds the host through the window's user data to record key messages and to run the
 * modal step timer. Pointer and wheel input first presses the held keys again, and settle() and
 * runUntil() pump messages so that sent input is handled before the caller looks at or captures
 * the window.
 */
#include "win32editorhost.h"
#include "pointergestures.h"
#include "viewattachment.h"

#include <windows.h>

#include <algorithm>

#include "base/source/fobject.h"

namespace FenrowHost
{

using namespace Steinberg;

// The host's IPlugFrame: passes resize requests to the host.
class Win32PlugFrame : public FObject, public IPlugFrame
{
public:
    explicit Win32PlugFrame(Win32EditorHost& host) : host(&host) {}

    // Called from the host's destructor: after it, resizeView answers kInvalidArgument instead of
    // reaching a host that is going away.
    void detach() { host = nullptr; }

    tresult PLUGIN_API resizeView(IPlugView* requester, ViewRect* newSize) override
    {
        // Only the view that is currently open may resize. open() sets view before attaching, so
        // requests made during attached() pass this check.
        if (host == nullptr || requester == nullptr || newSize == nullptr ||
            requester != host->view)
            return kInvalidArgument;
        host->onResizeRequest(requester, newSize);
        return kResultTrue;
    }

    OBJ_METHODS(Win32PlugFrame, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    Win32EditorHost* host;
};

namespace
{

constexpr wchar_t kHostWindowClass[] = L"FenrowHostWindow";
constexpr DWORD kHostWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// Timer id on the host's window; WM_TIMER with this id runs modalStep every kModalStepInterval
// milliseconds.
constexpr UINT_PTR kModalStepTimer = 1;
constexpr UINT kModalStepInterval = 10;
// The window's top-left corner on the screen.
constexpr int kWindowX = 40;
constexpr int kWindowY = 40;

// An absolute position for SendInput: the middle of the pixel on a 0..65535
// scale, so it maps back to that pixel whether the system rounds or cuts.
LONG normalised(int position, int screenSize)
{
    // Maps to the pixel's centre: position 0 on a 1920-wide screen gives 65536/3840 = 17, and
    // position 1919 gives 3839*65536/3840 = 65519, which maps back to 1919.5, so pixel 1919.
    const int64_t scaled =
        (2 * static_cast<int64_t>(position) + 1) * 65536 / (2 * static_cast<int64_t>(screenSize));
    return static_cast<LONG>(scaled);
}

// These keys need KEYEVENTF_EXTENDEDKEY so that their scan code is read as the key itself and not
// as its numeric-keypad or left-hand twin.
bool isExtendedKey(uint16_t virtualKey)
{
    switch (virtualKey)
    {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_DIVIDE:
        return true;
    default:
        return false;
    }
}

void sendKey(uint16_t virtualKey, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) |
                       (isExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &input, sizeof(input));
}

} // namespace

struct Win32EditorHostProc
{
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // lpCreateParams carries the host pointer given to CreateWindowExW. Messages that arrive
        // before WM_NCCREATE find no user data and go to DefWindowProcW.
        if (message == WM_NCCREATE)
        {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* host = reinterpret_cast<Win32EditorHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (host == nullptr)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message)
        {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            // Recorded for keysReceived() and not passed to DefWindowProcW.
            host->keys.push_back({message, wParam});
            return 0;
        case WM_TIMER:
            if (wParam == kModalStepTimer)
            {
                // The step may start the next one: it runs on its own.
                auto step = std::move(host->modalStep);
                host->modalStep = nullptr;
                if (step && !step() && !host->modalStep)
                    host->modalStep = std::move(step);
                if (!host->modalStep)
                    KillTimer(hwnd, kModalStepTimer);
                return 0;
            }
            break;
        case WM_CLOSE:
            return 0; // the test ends the window, not the user
        case WM_NCDESTROY:
            // WM_NCDESTROY is the window's last message; clearing the pointer keeps any later
            // message from reaching the host.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        default:
            break;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

std::unique_ptr<Win32EditorHost> Win32EditorHost::create(std::string& error)
{
    std::unique_ptr<Win32EditorHost> host(new Win32EditorHost);
    if (!host->makeWindow(error))
        return nullptr;
    return host;
}

bool Win32EditorHost::makeWindow(std::string& error)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = Win32EditorHostProc::procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kHostWindowClass;
    // A class already registered by an earlier host in this process is reused.
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
        error = "cannot register the host's window class";
        return false;
    }
    // Starts at 100 by 100; open() sizes the client area to the view. Passing this makes the host
    // reachable from WM_NCCREATE on.
    hostWindow = CreateWindowExW(0, kHostWindowClass, L"Fenrow Host", kHostWindowStyle, kWindowX,
                                 kWindowY, 100, 100, nullptr, nullptr, instance, this);
    if (hostWindow == nullptr)
    {
        error = "cannot create the host's window";
        return false;
    }
    // owned() adopts the frame's initial reference instead of adding one.
    frame = owned(new Win32PlugFrame(*this));
    return true;
}

Win32EditorHost::~Win32EditorHost()
{
    // Nothing stays pressed for whoever comes next.
    while (!heldKeys.empty())
        releaseKey(heldKeys.back());
    // The view is detached while the frame still points at the host; only then is the frame cut
    // off.
    close();
    if (frame)
        frame->detach();
    frame = nullptr;
    if (hostWindow)
        DestroyWindow(hostWindow);
}

bool Win32EditorHost::open(IPlugView* newView, std::string& error)
{
    if (view != nullptr)
        close();
    if (!canOpenView(newView, kPlatformTypeHWND, error))
        return false;
    const ViewRect size = requestedViewSize(newView);
    resizeClientArea(size.getWidth(), size.getHeight());
    ShowWindow(hostWindow, SW_SHOW);
    // The user works in this window: it has the keyboard.
    SetForegroundWindow(hostWindow);
    SetFocus(hostWindow);
    UpdateWindow(hostWindow);
    // The view is ours from here: it may ask for a size while attaching.
    view = newView;
    if (!attachView(newView, frame, hostWindow, kPlatformTypeHWND, error))
    {
        view = nullptr;
        ShowWindow(hostWindow, SW_HIDE);
        return false;
    }
    ViewRect attachedSize;
    // The view may settle on another size while attaching; the window follows it.
    if (viewSizeChanged(view, size, attachedSize))
        resizeClientArea(attachedSize.getWidth(), attachedSize.getHeight());
    return true;
}

void Win32EditorHost::close()
{
    if (view == nullptr)
        return;
    IPlugView* closing = view;
    // Cleared before detachView so that resize requests made during removed() are refused.
    view = nullptr;
    detachView(closing);
    ShowWindow(hostWindow, SW_HIDE);
}

bool Win32EditorHost::setContentScale(float factor)
{
    return setViewContentScale(view, factor);
}

void Win32EditorHost::onResizeRequest(IPlugView* requester, ViewRect* newSize)
{
    // Every request is kept, including ones that match the current size.
    resizes.push_back(*newSize);
    resizeClientArea(newSize->getWidth(), newSize->getHeight());
    // onSize is sent only when the view has not already taken the new size.
    confirmViewSize(requester, newSize);
}

void Win32EditorHost::resizeClientArea(int width, int height)
{
    // Sizes below 1 become 1; AdjustWindowRectEx adds the caption and borders so that the client
    // area, not the whole window, has the requested size.
    RECT r{0, 0, std::max(width, 1), std::max(height, 1)};
    AdjustWindowRectEx(&r, kHostWindowStyle, FALSE, 0);
    SetWindowPos(hostWindow, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ViewRect Win32EditorHost::windowSize() const
{
    RECT client{};
    GetClientRect(hostWindow, &client);
    POINT origin{0, 0};
    ClientToScreen(hostWindow, &origin);
    // For example, a client area at screen (40, 71) that is 400 by 300 gives (40, 71, 440, 371).
    return ViewRect(origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
}

std::vector<HWND> Win32EditorHost::childWindows() const
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(hostWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// Copies from the screen, so the image shows whatever is visible there. It is empty when the
// client area has no size or when the DIB or the BitBlt fails.
WindowImage Win32EditorHost::capture() const
{
    WindowImage image;
    const ViewRect area = windowSize();
    const int width = area.getWidth();
    const int height = area.getHeight();
    if (width <= 0 || height <= 0)
        return image;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits)
    {
        HGDIOBJ old = SelectObject(memory, dib);
        // CAPTUREBLT also copies windows layered on top of the area.
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top,
                   SRCCOPY | CAPTUREBLT))
        {
            // Finishes pending GDI drawing before the DIB's bits are read.
            GdiFlush();
            // BGRA bytes: 0x00RRGGBB words.
            const auto* words = static_cast<const uint32_t*>(bits);
            image.width = width;
            image.height = height;
            image.pixels.assign(words, words + static_cast<size_t>(width) * height);
            // The top byte is cleared so that pixels compare as plain 0xRRGGBB.
            for (auto& p : image.pixels)
                p &= 0xffffff;
        }
        SelectObject(memory, old);
    }
    if (dib)
        DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

void Win32EditorHost::pumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32EditorHost::runFor(std::chrono::milliseconds duration)
{
    runUntil([] { return false; }, duration);
}

bool Win32EditorHost::runUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + timeout;
    for (;;)
    {
        pumpMessages();
        if (done())
            return true;
        const auto now = Clock::now();
        if (now >= end)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        // Waits at most 10 ms, or the time left plus one: duration_cast truncates, so 0.6 ms left
        // would become 0 and the loop would spin. MWMO_INPUTAVAILABLE also returns for input that
        // is already queued.
        MsgWaitForMultipleObjectsEx(0, nullptr,
                                    static_cast<DWORD>(std::min<int64_t>(left.count() + 1, 10)),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Win32EditorHost::duringModalLoop(std::function<bool()> step)
{
    modalStep = std::move(step);
    // Reusing the same id replaces a running timer rather than adding a second one.
    SetTimer(hostWindow, kModalStepTimer, kModalStepInterval, nullptr);
}

// Wine's X11 driver sets its keyboard state to the X server's, where no key
// is down, each time the pointer enters a window (a pointer move sent to the
// system warps the X pointer): the keys the host holds are pressed again
// before each pointer event, as a user's fingers would still hold them.
void Win32EditorHost::reassertHeldKeys()
{
    for (const uint16_t key : heldKeys)
    {
        // Only keys the system reports as up are sent again, so a key that is still down gets no
        // extra press.
        if ((GetAsyncKeyState(key) & 0x8000) == 0)
            sendKey(key, true);
    }
}

void Win32EditorHost::movePointerOnScreen(int x, int y)
{
    reassertHeldKeys();
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = normalised(x, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = normalised(y, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
}

void Win32EditorHost::sendButton(int button, bool down)
{
    reassertHeldKeys();
    INPUT input{};
    input.type = INPUT_MOUSE;
    switch (button)
    {
    case kRightButton:
        input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
        break;
    case kMiddleButton:
        input.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
        break;
    default:
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        break;
    }
    SendInput(1, &input, sizeof(input));
}

void Win32EditorHost::movePointer(int x, int y)
{
    const ViewRect area = windowSize();
    movePointerOnScreen(area.left + x, area.top + y);
}

void Win32EditorHost::pressButton(int button)
{
    sendButton(button, true);
}

void Win32EditorHost::releaseButton(int button)
{
    sendButton(button, false);
}

void Win32EditorHost::click(int x, int y, int button)
{
    clickAt(*this, x, y, button);
}

void Win32EditorHost::drag(int fromX, int fromY, int toX, int toY, int steps, int button)
{
    dragBetween(*this, fromX, fromY, toX, toY, steps, button);
}

void Win32EditorHost::wheel(int notches, bool horizontal)
{
    reassertHeldKeys();
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = horizontal ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL;
    // A negative count wraps in the DWORD, and SendInput reads it back as signed: -2 notches are
    // sent as -240.
    input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    SendInput(1, &input, sizeof(input));
    settle();
}

void Win32EditorHost::pressKey(uint16_t virtualKey)
{
    sendKey(virtualKey, true);
    // Each key appears in heldKeys at most once, so one releaseKey clears it.
    if (std::find(heldKeys.begin(), heldKeys.end(), virtualKey) == heldKeys.end())
        heldKeys.push_back(virtualKey);
}

void Win32EditorHost::releaseKey(uint16_t virtualKey)
{
    // The key leaves heldKeys before its release is sent, so reassertHeldKeys cannot press it
    // again.
    heldKeys.erase(std::remove(heldKeys.begin(), heldKeys.end(), virtualKey), heldKeys.end());
    sendKey(virtualKey, false);
}

void Win32EditorHost::tapKey(uint16_t virtualKey)
{
    pressKey(virtualKey);
    // Down and up are 10 ms apart and messages are pumped between them, so the view sees the key
    // held.
    settle(std::chrono::milliseconds(10));
    releaseKey(virtualKey);
    settle();
}

void Win32EditorHost::settle(std::chrono::milliseconds duration)
{
    runFor(duration);
    // Whatever input is queued by now is handled before going on.
    runUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; },
             std::chrono::milliseconds(500));
}

} // namespace FenrowHost
