// The GUI library's Windows editor window under Wine, driven through the
// Windows test host with input sent through the system's queue (SendInput):
// a frame in a Win32 child window of the host's window, its events, focus,
// capture, timers, drawing and the system's popup menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/win32/win32window.h"
#include "vstgui/lib/vstguiinit.h"
#include "probeframe.h"
#include "systemmenus.h"
#include "win32editorhost.h"

using namespace Steinberg;
using namespace VSTGUI;
using FenrowHost::Win32EditorHost;

namespace
{

using namespace FenrowTest;

// The frame's size comes from the probe frame, so the client-rect and capture checks compare
// against the same numbers.
constexpr int kWidth = kProbeFrameWidth;
constexpr int kHeight = kProbeFrameHeight;

// The probe frame in the Win32 window.
class FrameView : public ProbeFrameView<Win32Window>
{
public:
    FrameView() : ProbeFrameView(kPlatformTypeHWND, PlatformType::kHWND) {}

protected:
    // The probe frame asks for its window here, so it opens in a Win32Window.
    SharedPointer<Win32Window> makeWindow() override { return makeOwned<Win32Window>(); }
};

// The frame window's platform handle is the child HWND the host sees. Tests compare it with
// host->childWindows(), GetFocus() and GetCapture().
HWND childWindow(const FrameView& view)
{
    return static_cast<HWND>(view.window->getPlatformHandle());
}

class Win32WindowTest : public ::testing::Test
{
protected:
    // Runs once for the suite, with the executable's module handle. The class checks later look up
    // the window class under that same handle.
    static void SetUpTestSuite() { VSTGUI::init(GetModuleHandleW(nullptr)); }
    static void TearDownTestSuite() { VSTGUI::exit(); }

    void SetUp() override
    {
        std::string error;
        host = Win32EditorHost::create(error);
        ASSERT_TRUE(host) << error;
        view = new FrameView;
        ASSERT_TRUE(host->open(view, error)) << error;
        host->settle();
    }
    // A test may already have closed the host (some do), and close is still called here. The order
    // is: close the host's view, drop the reference the test took with new, then destroy the host.
    void TearDown() override
    {
        if (host)
            host->close();
        if (view)
            view->release();
        host.reset();
    }
    // A point inside the probe view, in host window pixels.
    static int probeX(int dx = 0) { return static_cast<int>(kProbeRect.left) + 10 + dx; }
    static int probeY(int dy = 0) { return static_cast<int>(kProbeRect.top) + 10 + dy; }

    std::unique_ptr<Win32EditorHost> host;
    // Reference counted: new gives the test one reference, which TearDown gives back with
    // release().
    FrameView* view = nullptr;
};

TEST_F(Win32WindowTest, OpensAsAChildOfTheHostWindowAndGoesWithItsClass)
{
    const auto children = host->childWindows();
    ASSERT_EQ(children.size(), 1u);
    HWND child = children[0];
    EXPECT_EQ(child, childWindow(*view));
    // The frame window must be a WS_CHILD of the host's window, not a popup of its own.
    EXPECT_NE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD, 0);
    wchar_t className[128] = {};
    GetClassNameW(child, className, 128);
    EXPECT_EQ(std::wstring(className), Win32Window::getWindowClassName());
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
    EXPECT_EQ(Win32Window::getOpenWindowCount(), 1u);
    // The scale is the host's business (its content scale), never the DPI.
    EXPECT_EQ(view->window->getScaleFactor(), 1.);

    host->close();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(host->childWindows().empty());
    EXPECT_EQ(Win32Window::getOpenWindowCount(), 0u);
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // The window class is unregistered when the last window closes, so looking it up must fail
    // now.
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::getWindowClassName(),
                                 &info))
        << "the window class outlives its last window";
}

TEST_F(Win32WindowTest, DrawsTheFrameOnTheScreen)
{
    // Drawing arrives through paint messages, so the test runs the host's loop until the
    // background shows. On failure, std::hex prints the last pixel read.
    ASSERT_TRUE(host->runUntil([&] { return host->capture().pixel(5, 5) == kProbeFrameBackgroundPixel; }))
        << std::hex << host->capture().pixel(5, 5);
    const auto image = host->capture();
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    EXPECT_EQ(image.pixel(kWidth - 1, kHeight - 1), kProbeFrameBackgroundPixel);
    EXPECT_EQ(image.pixel(static_cast<int>(kProbeInnerRect.left) + 2,
                          static_cast<int>(kProbeInnerRect.top) + 2),
              kProbeInnerPixel);
}

TEST_F(Win32WindowTest, APaintDrawsOnlyTheInvalidatedPart)
{
    HWND child = childWindow(*view);
    // GetUpdateRect answers zero once no update region is left, so this turns true when every
    // pending paint has run.
    const auto painted = [&] { return !GetUpdateRect(child, nullptr, FALSE); };
    ASSERT_TRUE(host->runUntil([&] { return host->capture().pixel(5, 5) == kProbeFrameBackgroundPixel; }));
    ASSERT_TRUE(host->runUntil(painted));
    // Taken after the first full paint, so later comparisons count only redraws.
    const int probeDraws = view->seen.draws;

    // A new background, but only a corner asked for: only the corner shows it.
    view->frame->setBackgroundColor(CColor(0, 200, 0, 255));
    // The whole update region is cleared here, so the only part left to paint is the 20x10 rect
    // invalidated next.
    ValidateRect(child, nullptr);
    view->window->invalidRect(CRect(0, 0, 20, 10));
    ASSERT_TRUE(host->runUntil([&] { return host->capture().pixel(5, 5) == 0x00c800; }));
    const auto image = host->capture();
    // The rect (0,0,20,10) excludes its right and bottom edges: (19,9) is inside, while (20,9) and
    // (19,10) keep the old background. 0x00c800 has the green 200 (0xc8) in its middle byte.
    EXPECT_EQ(image.pixel(19, 9), 0x00c800u);
    EXPECT_EQ(image.pixel(20, 9), kProbeFrameBackgroundPixel);
    EXPECT_EQ(image.pixel(19, 10), kProbeFrameBackgroundPixel);
    EXPECT_EQ(image.pixel(kWidth - 1, kHeight - 1), kProbeFrameBackgroundPixel);
    EXPECT_EQ(view->seen.draws, probeDraws) << "the probe lies outside the part";

    // The probe's own part draws the probe again.
    view->window->invalidRect(kProbeRect);
    EXPECT_TRUE(host->runUntil([&] { return view->seen.draws == probeDraws + 1; }));
}

TEST_F(Win32WindowTest, PrintWindowDrawsTheFrameIntoTheCallersDC)
{
    HWND child = childWindow(*view);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // PW_CLIENTONLY makes the window draw only its client area into the memory DC, without going
    // through the screen.
    ASSERT_TRUE(PrintWindow(child, memory, PW_CLIENTONLY));
    // GDI's colours are 0x00BBGGRR.
    EXPECT_EQ(GetPixel(memory, 5, 5), RGB(0x28, 0x5a, 0xc8));
    EXPECT_EQ(GetPixel(memory, static_cast<int>(kProbeInnerRect.left) + 2,
                       static_cast<int>(kProbeInnerRect.top) + 2),
              RGB(0xc8, 0x1e, 0x3c));
    // The bitmap is selected out again before DeleteObject, because GDI does not delete an object
    // that is still selected into a DC.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST_F(Win32WindowTest, AWindowDestroyedWithTheHostsWindowIsClosedForTheFrame)
{
    // Some hosts destroy their window before they detach the view.
    HWND child = childWindow(*view);
    // A throwaway top-level window is made the child's parent. Destroying it destroys the child
    // too, before the host or the frame has detached anything.
    auto* parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    SetParent(child, parent);
    // A timer is left running, so it is still pending when the window goes. runFor(30) then lets
    // its 10 ms period pass several times with no window left.
    view->window->startTimer(10, [] {});
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(view->window->isOpen());
    EXPECT_EQ(Win32Window::getOpenWindowCount(), 0u);
    host->runFor(std::chrono::milliseconds(30));
    host->close(); // the frame closes a window that is gone

    // The class goes with the next window.
    view->release();
    // A fresh view opened and closed again registers the class anew and unregisters it. That holds
    // only if the destroyed window brought the open count back to zero.
    view = new FrameView;
    std::string error;
    ASSERT_TRUE(host->open(view, error)) << error;
    host->close();
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::getWindowClassName(),
                                 &info));
}

TEST_F(Win32WindowTest, AHiddenAndShownWindowIsDrawnWhole)
{
    ASSERT_TRUE(host->runUntil([&] { return host->capture().pixel(5, 5) == kProbeFrameBackgroundPixel; }));
    ShowWindow(host->window(), SW_HIDE);
    host->settle();
    ShowWindow(host->window(), SW_SHOW);
    EXPECT_TRUE(host->runUntil(
        [&]
        {
            const auto image = host->capture();
            // The far corner is checked as well as (5,5): the whole client area must be repainted,
            // not only the part near the origin.
            return image.pixel(5, 5) == kProbeFrameBackgroundPixel &&
                   image.pixel(kWidth - 3, kHeight - 3) == kProbeFrameBackgroundPixel;
        }));
}

TEST_F(Win32WindowTest, ClicksDoubleClicksAndTheWheelArriveAsTheLibrarysEvents)
{
    host->click(probeX(), probeY());
    host->click(probeX(), probeY());
    ASSERT_TRUE(host->runUntil([&] { return view->seen.legacyDowns.size() >= 2; }));
    EXPECT_EQ(view->seen.clickCounts[0], 1u);
    // The legacy flags add kDoubleClick to kLButton for the second press, alongside its count of
    // 2.
    EXPECT_EQ(view->seen.clickCounts[1], 2u) << "the second quick press is a double click";
    EXPECT_EQ(view->seen.legacyDowns[0], kLButton);
    EXPECT_EQ(view->seen.legacyDowns[1], kLButton | kDoubleClick);
    EXPECT_TRUE(host->runUntil([&] { return view->seen.ups >= 2; }));

    // A slow second press is a single click.
    host->runFor(std::chrono::milliseconds(GetDoubleClickTime() + 100));
    host->click(probeX(), probeY());
    ASSERT_TRUE(host->runUntil([&] { return view->seen.legacyDowns.size() >= 3; }));
    EXPECT_EQ(view->seen.legacyDowns[2], kLButton);

    // The wheel in notches, up and down, right and left (positive left).
    host->movePointer(probeX(), probeY());
    // Notches map to the events as (1,v)->(0,1), (-1,v)->(0,-1), (1,h)->(-1,0) and (-2,h)->(2,0):
    // the horizontal sign is flipped.
    for (const auto& [notches, horizontal] :
         {std::pair{1, false}, std::pair{-1, false}, std::pair{1, true}, std::pair{-2, true}})
        host->wheel(notches, horizontal);
    ASSERT_TRUE(host->runUntil([&] { return view->seen.wheelDeltas.size() >= 4; }))
        << view->seen.wheelDeltas.size();
    EXPECT_EQ(view->seen.wheelDeltas[0], CPoint(0, 1));
    EXPECT_EQ(view->seen.wheelDeltas[1], CPoint(0, -1));
    EXPECT_EQ(view->seen.wheelDeltas[2], CPoint(-1, 0));
    EXPECT_EQ(view->seen.wheelDeltas[3], CPoint(2, 0));

    // Modifiers: Shift from the message, Alt from the keyboard state; they
    // stay out of the buttons.
    host->pressKey(VK_SHIFT);
    host->click(probeX(), probeY(), Win32EditorHost::kRightButton);
    host->releaseKey(VK_SHIFT);
    host->pressKey(VK_MENU);
    host->wheel(1);
    host->releaseKey(VK_MENU);
    ASSERT_TRUE(host->runUntil([&] { return view->seen.legacyDowns.size() >= 4; }));
    // The Shift held during the right click is merged into the legacy button flags as kShift.
    EXPECT_EQ(view->seen.legacyDowns[3], kRButton | kShift);
    // Index 4 is the fifth wheel event, the one sent with Alt held, after the four above.
    ASSERT_TRUE(host->runUntil([&] { return view->seen.wheelModifiers.size() >= 5; }));
    EXPECT_TRUE(view->seen.wheelModifiers[4].is(ModifierKey::Alt));
}

TEST_F(Win32WindowTest, ADragKeepsTheMouseBeyondTheWindowUntilTheRelease)
{
    host->movePointer(probeX(), probeY());
    host->settle();
    host->pressButton(Win32EditorHost::kLeftButton);
    host->settle();
    // Capture goes to the child window itself, and that is what keeps moves arriving once the
    // pointer leaves it.
    EXPECT_EQ(GetCapture(), childWindow(*view)) << "the press captures the mouse";
    // Out of the child and out of the host window, to the left and above.
    host->movePointer(kWidth + 30, probeY());
    host->settle();
    host->movePointer(-20, -10);
    host->settle();
    host->releaseButton(Win32EditorHost::kLeftButton);
    ASSERT_TRUE(host->runUntil([&] { return view->seen.ups == 1; }));
    ASSERT_GE(view->seen.moveButtons.size(), 2u);
    EXPECT_EQ(view->seen.moveButtons.back(), kLButton);
    // The probe's coordinates are its parent's, the frame's: the window's.
    EXPECT_EQ(view->seen.movePositions.back(), CPoint(-20, -10));
    // The release ends the capture. Ending it this way must not count as losing it, so no cancel
    // is reported (unlike the test that follows).
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(view->seen.cancels, 0);
}

TEST_F(Win32WindowTest, APressAndItsMovesCarryTheModifierKeysHeld)
{
    host->pressKey(VK_SHIFT);
    // A drag in 3 steps gives at least three moves. Each one must carry both the held button and
    // Shift in its flags.
    host->drag(probeX(), probeY(), probeX(30), probeY(), 3);
    host->releaseKey(VK_SHIFT);
    host->settle();
    ASSERT_EQ(view->seen.legacyDowns.size(), 1u);
    EXPECT_EQ(view->seen.legacyDowns[0], kLButton | kShift);
    ASSERT_GE(view->seen.moveButtons.size(), 3u);
    for (const int32_t buttons : view->seen.moveButtons)
        EXPECT_EQ(buttons, kLButton | kShift);
}

TEST_F(Win32WindowTest, ADragWhoseCaptureIsTakenAwayIsCancelled)
{
    host->movePointer(probeX(), probeY());
    host->settle();
    host->pressButton(Win32EditorHost::kLeftButton);
    host->settle();
    ASSERT_EQ(view->seen.legacyDowns.size(), 1u);
    // Another window takes the mouse in the middle of the drag.
    SetCapture(host->window());
    host->settle();
    EXPECT_EQ(view->seen.cancels, 1);
    ReleaseCapture();
    host->releaseButton(Win32EditorHost::kLeftButton);
    host->settle();
    EXPECT_EQ(view->seen.ups, 0) << "the release went to the window that took the mouse";
}

TEST_F(Win32WindowTest, KeysReachTheFocusViewWithTheirCharactersAndModifiers)
{
    // The click gives keyboard focus to the child window and the focus view to the probe.
    host->click(probeX(), probeY()); // focus for the window and the view
    EXPECT_EQ(GetFocus(), childWindow(*view));
    host->tapKey('A');
    host->tapKey(VK_ESCAPE);
    host->pressKey(VK_SHIFT);
    host->tapKey('B');
    host->releaseKey(VK_SHIFT);
    host->pressKey(VK_CONTROL);
    host->tapKey('C');
    host->releaseKey(VK_CONTROL);
    host->tapKey(VK_LEFT);
    host->tapKey(VK_SPACE);
    ASSERT_TRUE(host->runUntil([&] { return view->seen.keys.size() >= 8; }));
    const auto& keys = view->seen.keys;
    // The press of 'A' without Shift gives the character 'a' and no virtual key. Presses of Shift
    // and Control arrive as key events of their own (indexes 2 and 4), which puts 'B' at 3 and 'C'
    // at 5.
    EXPECT_EQ(keys[0].character, U'a');
    EXPECT_EQ(keys[0].virt, VirtualKey::None);
    EXPECT_EQ(keys[1].virt, VirtualKey::Escape);
    EXPECT_EQ(keys[1].character, 0u);
    EXPECT_EQ(keys[2].virt, VirtualKey::ShiftModifier);
    EXPECT_EQ(keys[3].character, U'B');
    EXPECT_TRUE(keys[3].modifiers.is(ModifierKey::Shift));
    EXPECT_EQ(keys[4].virt, VirtualKey::ControlModifier);
    EXPECT_EQ(keys[5].character, U'c') << "Control+C is the key, not a control code";
    EXPECT_TRUE(keys[5].modifiers.is(ModifierKey::Control));
    EXPECT_EQ(keys[6].virt, VirtualKey::Left);
    EXPECT_EQ(keys[7].virt, VirtualKey::Space);
    EXPECT_EQ(keys[7].character, U' ');
    // Releases come as well.
    EXPECT_TRUE(host->runUntil([&] { return view->seen.keyUps >= 8; }));
    // Each key, press and release alike, was consumed in the window, so none was passed up to the
    // host's window.
    EXPECT_TRUE(host->keysReceived().empty()) << "the view took every key";
}

TEST_F(Win32WindowTest, KeysNobodyInTheWindowWantsGoBackToTheHostWindow)
{
    // A click on the frame's background: the window has the focus, no view.
    host->click(20, 20);
    EXPECT_EQ(GetFocus(), childWindow(*view));
    host->clearKeysReceived();
    host->tapKey('Q');
    ASSERT_TRUE(host->runUntil([&] { return host->keysReceived().size() >= 3; }));
    const auto& keys = host->keysReceived();
    // The unwanted key reaches the host's window in the usual order: WM_KEYDOWN, then WM_CHAR with
    // the translated 'q', then WM_KEYUP.
    EXPECT_EQ(keys[0].message, static_cast<uint32_t>(WM_KEYDOWN));
    EXPECT_EQ(keys[0].code, static_cast<uintptr_t>('Q'));
    EXPECT_EQ(keys[1].message, static_cast<uint32_t>(WM_CHAR)) << "with its character";
    EXPECT_EQ(keys[1].code, static_cast<uintptr_t>('q'));
    EXPECT_EQ(keys[2].message, static_cast<uint32_t>(WM_KEYUP));
    EXPECT_TRUE(view->seen.keys.empty());
}

TEST_F(Win32WindowTest, TimersRunOnTheWindowUntilStoppedEvenFromTheirOwnCallback)
{
    auto& window = *view->window;
    int ticks = 0;
    uint32_t selfStopping = 0;
    int selfStoppingTicks = 0;
    const uint32_t id = window.startTimer(10, [&] { ++ticks; });
    // An id of 0 means no timer was started.
    ASSERT_NE(id, 0u);
    selfStopping = window.startTimer(10,
                                     [&]
                                     {
                                         ++selfStoppingTicks;
                                         // Stopping a timer from inside its own callback must take
                                         // effect at once: this one fires exactly once.
                                         view->window->stopTimer(selfStopping);
                                     });
    ASSERT_NE(selfStopping, 0u);
    ASSERT_TRUE(host->runUntil([&] { return ticks >= 3; }));
    window.stopTimer(id);
    const int stoppedAt = ticks;
    host->runFor(std::chrono::milliseconds(60));
    // Sixty milliseconds is six periods of 10 ms, and none of them may tick after stopTimer.
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_EQ(selfStoppingTicks, 1);
}

TEST_F(Win32WindowTest, AChildResizedFromOutsideResizesTheFrame)
{
    SetWindowPos(childWindow(*view), nullptr, 0, 0, 300, 200,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Checked right after SetWindowPos, without running the loop, so the frame must follow the
    // window at once.
    EXPECT_EQ(view->frame->getWidth(), 300.);
    EXPECT_EQ(view->frame->getHeight(), 200.);
    EXPECT_EQ(view->window->getSize().getWidth(), 300.);
    // And the frame resizes its window.
    view->frame->setSize(kWidth, kHeight);
    RECT client{};
    GetClientRect(childWindow(*view), &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
}

//------------------------------------------------------------------------
// The popup menu: First, a separator, Second (checked), Disabled, More ->
// {Nested A, Nested B (checked)}.

class Win32PopupMenuTest : public Win32WindowTest
{
protected:
    void SetUp() override
    {
        Win32WindowTest::SetUp();
        menu = makeOwned<COptionMenu>();
        menu->addEntry("First");
        menu->addSeparator();
        menu->addEntry("Second")->setChecked(true);
        menu->addEntry("Disabled")->setEnabled(false);
        nested = makeOwned<COptionMenu>();
        nested->addEntry("Nested A");
        nested->addEntry("Nested B")->setChecked(true);
        menu->addEntry(nested, "More");
    }
    void TearDown() override
    {
        // The menus are dropped before the base TearDown closes the host and releases the view.
        menu = nullptr;
        nested = nullptr;
        Win32WindowTest::TearDown();
    }

    // Pops the menu up at (20, 20) of the window; step runs inside the
    // menu's loop until it answers true. Answers whether the popup showed.
    bool popup(std::function<bool()> step)
    {
        // The step is registered before popup is called, because popup does not return until the
        // menu has ended. The step is what ends it or chooses from it.
        host->duringModalLoop(std::move(step));
        return menu->popup(view->frame, CPoint(20, 20),
                           [this](COptionMenu* result)
                           {
                               ++answers;
                               int32_t index = -1;
                               resultMenu = result->getLastItemMenu(index);
                               // resultIndex starts at -2, so a run where this callback never
                               // fires differs from any index it could write.
                               resultIndex = index;
                           });
    }

    SharedPointer<COptionMenu> menu;
    SharedPointer<COptionMenu> nested;
    int answers = 0;
    SharedPointer<COptionMenu> resultMenu;
    int32_t resultIndex = -2;
};

TEST_F(Win32PopupMenuTest, TheSystemMenuHoldsTheEntriesWithChecksSeparatorsAndSubmenus)
{
    std::vector<MenuEntry> entries;
    std::vector<MenuEntry> nestedEntries;
    ASSERT_TRUE(popup(whenMenuOpens(0,
                                    [&](HWND menuWindow)
                                    {
                                        HMENU hmenu = menuOf(menuWindow);
                                        entries = readMenu(hmenu);
                                        // "More" is at index 4 because the separator takes index
                                        // 1. EndMenu then dismisses the menu, so popup returns.
                                        nestedEntries = readMenu(GetSubMenu(hmenu, 4));
                                        EndMenu();
                                    })));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].title, L"First");
    EXPECT_FALSE(entries[0].checked);
    EXPECT_TRUE(entries[1].separator);
    EXPECT_EQ(entries[2].title, L"Second");
    EXPECT_TRUE(entries[2].checked);
    EXPECT_EQ(entries[3].title, L"Disabled");
    EXPECT_TRUE(entries[3].disabled);
    EXPECT_EQ(entries[4].title, L"More");
    EXPECT_TRUE(entries[4].submenu);
    ASSERT_EQ(nestedEntries.size(), 2u);
    EXPECT_EQ(nestedEntries[1].title, L"Nested B");
    EXPECT_TRUE(nestedEntries[1].checked);
    // Dismissed: answered once, with no entry.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(menu->getLastResult(), -1);
}

TEST_F(Win32PopupMenuTest, AClickOnAnItemChoosesIt)
{
    ASSERT_TRUE(popup(whenMenuOpens(0,
                                    [&](HWND menuWindow)
                                    {
                                        // Index 2 is "Second". The press and release are sent at
                                        // its centre in screen coordinates.
                                        const POINT p = menuEntryCentre(menuWindow, 2);
                                        host->movePointerOnScreen(p.x, p.y);
                                        host->sendButton(1, true);
                                        host->sendButton(1, false);
                                    })));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(menu->getLastResult(), 2);
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
}

TEST_F(Win32PopupMenuTest, AnItemOfASubmenuIsChosenInItsSubmenu)
{
    // Keys: up to "More" (the last), right into it, down to "Nested B", Enter.
    ASSERT_TRUE(popup(whenMenuOpens(0,
                                    [&](HWND)
                                    {
                                        for (uint16_t key : {VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN})
                                        {
                                            host->pressKey(key);
                                            host->releaseKey(key);
                                        }
                                    })));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(resultMenu.get(), nested.get());
    EXPECT_EQ(resultIndex, 1);
    // The choice is answered through the submenu (resultMenu is nested, index 1), so the top
    // menu's last result stays -1.
    EXPECT_EQ(menu->getLastResult(), -1);
}

TEST_F(Win32PopupMenuTest, EscapeDismissesItWithoutAChoice)
{
    ASSERT_TRUE(popup(whenMenuOpens(0,
                                    [&](HWND)
                                    {
                                        host->pressKey(VK_ESCAPE);
                                        host->releaseKey(VK_ESCAPE);
                                    })));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(menu->getLastResult(), -1);
    EXPECT_EQ(resultMenu.get(), nullptr);
    // Escape has closed every popup menu window, and none is left visible.
    EXPECT_TRUE(openMenuWindows().empty());
}

TEST_F(Win32PopupMenuTest, ClosingTheWindowWhileItsMenuIsOpenEndsTheMenuAndAnswersNothing)
{
    HWND child = childWindow(*view);
    // The host closes from inside the menu's loop. popup still reports that the menu showed, but
    // the answer callback must never run.
    ASSERT_TRUE(popup(whenMenuOpens(0, [&](HWND) { host->close(); })));
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(openMenuWindows().empty());
    EXPECT_EQ(Win32Window::getOpenWindowCount(), 0u);
}

} // namespace
