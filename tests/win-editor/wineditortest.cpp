// The compressor's editor from the built Windows DLL under Wine, in the
// Windows test host: a child of the host's window at 75 %, its panel read
// from the screen, a knob dragged and the right-click menu read and worked
// with input through the system's queue (SendInput: capture, focus and the
// keyboard state act as for a user, which posted messages would skip), and
// openings and closings that leave no window behind.
#include <windows.h>
// <windows.h> makes these words empty; the panel probes use them.
#undef near
#undef far

#include "editorinhosttest.h"
#include "systemmenus.h"
#include "win32editorhost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace PanelProbe;
using namespace EditTrace;
using namespace EditorInHost;
using FenrowHost::Win32EditorHost;
using FenrowTest::MenuEntry;

// Menu indices count the separator: entries 0 to 3 are the zoom choices, 4 is the separator, and 5
// and 6 are the two detector choices.
constexpr int kZoom125Entry = 3;
constexpr int kMainEntry = 5;
constexpr int kSidechainEntry = 6;

// This returns a window only when there is exactly one child, so a non-null check also proves the
// editor made no second window.
HWND onlyChild(const Win32EditorHost& host)
{
    const auto children = host.childWindows();
    return children.size() == 1 ? children[0] : nullptr;
}

SIZE clientSize(HWND window)
{
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    RECT r{};
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

class WinEditorTest : public EditorInHostTest<Win32EditorHost>
{
protected:
    std::unique_ptr<Win32EditorHost> makeHost(std::string& error) override
    {
        return Win32EditorHost::create(error);
    }

    // view is cleared so that the fixture holds no pointer to the closed editor; openEditor opens
    // a new one.
    void closeEditor()
    {
        host->close();
        view = nullptr;
    }

    void rightClickThePlate()
    {
        const Pixel px = at(kEmptyPlate);
        host->click(px.x, px.y, Win32EditorHost::kRightButton);
    }

    // Right-click on the plate; inside the menu's loop its entries are read
    // and then the entry at index (separator counted) is clicked, or the
    // menu dismissed for -1.
    std::vector<MenuEntry> openMenuAndChoose(int index)
    {
        std::vector<MenuEntry> entries;
        // The handler is installed before the click because the menu runs its own modal loop
        // inside the right-click, and only this callback can act while the menu is open.
        host->duringModalLoop(FenrowTest::whenMenuOpens(
            0,
            [&](HWND menuWindow)
            {
                entries = FenrowTest::readMenu(FenrowTest::menuOf(menuWindow));
                if (index < 0)
                {
                    // EndMenu closes the menu without choosing, so the editor receives no command.
                    EndMenu();
                    return;
                }
                const POINT p = FenrowTest::menuEntryCentre(menuWindow, index);
                // The pointer and button go through the system's input, so the menu's own tracking
                // takes the click just as it would from a user.
                host->movePointerOnScreen(p.x, p.y);
                host->sendButton(Win32EditorHost::kLeftButton, true);
                host->sendButton(Win32EditorHost::kLeftButton, false);
            }));
        rightClickThePlate();
        // Both the choice and the dismissal must close every menu window.
        EXPECT_TRUE(host->runUntil([] { return FenrowTest::openMenuWindows().empty(); }))
            << "the menu stays open";
        return entries;
    }

};

TEST_F(WinEditorTest, OpensAsAChildOfTheHostWindowAtThreeQuartersAndDrawsThePanel)
{
    // The editor takes an HWND parent and refuses X11 embedding.
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
    const auto size = host->windowSize();
    // 600 by 300 is the 75 % opening size, so 100 % is 800 by 400; 125 % later gives 1000 by 500.
    EXPECT_EQ(size.getWidth(), 600);
    EXPECT_EQ(size.getHeight(), 300);
    HWND child = onlyChild(*host);
    ASSERT_NE(child, nullptr);
    // The style bit shows that the editor is embedded rather than made top-level.
    EXPECT_NE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(clientSize(child).cx, 600);
    EXPECT_EQ(clientSize(child).cy, 300);

    // The panel as the screen shows it: dark meters, the NORMAL LED lit,
    // both knobs at 0 dB.
    for (const L::Rect& meter :
         {L::kInputMeterL, L::kInputMeterR, L::kOutputMeterL, L::kOutputMeterR})
    {
        // The lowest and top segments of each meter show their unlit colours, since no audio has
        // played.
        EXPECT_TRUE(shows(levelSegmentCentre(meter, 0), kLowOff));
        EXPECT_TRUE(shows(levelSegmentCentre(meter, kLevelTopSegment), kHighOff));
    }
    EXPECT_TRUE(shows(reductionSegmentCentre(0), kAmberOff));
    for (int mode = 0; mode < L::kModeCount; ++mode)
        EXPECT_TRUE(shows(modeLEDBody(mode), mode == 1 ? kAmberOn : kAmberOff, 8)) << mode;
    for (const L::Point& knob : {L::kInputKnobCentre, L::kOutputKnobCentre})
        EXPECT_GT(luminance(pixelAt(knobMark(knob, L::kKnobCentreStep))), 200.);
}

TEST_F(WinEditorTest, TheContentScaleAloneScalesTheWindow)
{
    ASSERT_TRUE(host->setContentScale(2.f));
    // zoom is updated so that at() and the panel probes address pixels at the new scale: 600 times
    // 2 is 1200.
    zoom = kOpeningZoom * 2.;
    // The resize lands after later messages, so it is polled for.
    ASSERT_TRUE(host->runUntil([&] { return host->windowSize().getWidth() == 1200; }));
    EXPECT_EQ(host->windowSize().getHeight(), 600);
    EXPECT_EQ(clientSize(onlyChild(*host)).cx, 1200);
    EXPECT_TRUE(shows(modeLEDBody(1), kAmberOn, 8));
    EXPECT_TRUE(shows(levelSegmentCentre(L::kOutputMeterR, kLevelTopSegment), kHighOff));
}

TEST_F(WinEditorTest, TheRightClickMenuHoldsTheSevenEntriesWithTheirCheckMarks)
{
    struct Expected
    {
        const wchar_t* title;
        bool checked;
    };
    // A null title marks the expected separator, and only its separator flag is checked.
    const auto check = [](const std::vector<MenuEntry>& entries,
                          const std::vector<Expected>& expected)
    {
        ASSERT_EQ(entries.size(), expected.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            SCOPED_TRACE(i);
            if (expected[i].title == nullptr)
            {
                EXPECT_TRUE(entries[i].separator);
                continue;
            }
            EXPECT_EQ(entries[i].title, expected[i].title);
            EXPECT_EQ(entries[i].checked, expected[i].checked);
            EXPECT_FALSE(entries[i].disabled);
            EXPECT_FALSE(entries[i].submenu) << "no zoom submenu";
        }
    };
    check(openMenuAndChoose(-1), {{L"UI Zoom 50%", false},
                                  {L"UI Zoom 75%", true},
                                  {L"UI Zoom 100%", false},
                                  {L"UI Zoom 125%", false},
                                  {nullptr, false},
                                  {L"Detector: Main", true},
                                  {L"Detector: Sidechain", false}});
    EXPECT_TRUE(recorder->calls.empty()) << "a dismissed menu edits nothing";

    // This is set from the host side, so the check mark the reopened menu shows must come from the
    // parameter's current value.
    instance->setParameter(Karsel::kParamDetector, 1.0);
    // Waiting longer than the double-click time keeps the next right-click from pairing with the
    // last click as a double click.
    host->runFor(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    check(openMenuAndChoose(-1), {{L"UI Zoom 50%", false},
                                  {L"UI Zoom 75%", true},
                                  {L"UI Zoom 100%", false},
                                  {L"UI Zoom 125%", false},
                                  {nullptr, false},
                                  {L"Detector: Main", false},
                                  {L"Detector: Sidechain", true}});
}

TEST_F(WinEditorTest, AZoomChoiceResizesTheHostWindowAndTheEditorDrawsAtTheNewSize)
{
    openMenuAndChoose(kZoom125Entry);
    zoom = 1.25;
    // Entry 3, 125 %, applied to the 800 by 400 panel at 100 %.
    ASSERT_TRUE(host->runUntil([&] { return host->windowSize().getWidth() == 1000; }));
    EXPECT_EQ(host->windowSize().getHeight(), 500);
    // The last size the editor asked the host for must be the new one.
    ASSERT_FALSE(host->resizeRequests().empty());
    EXPECT_EQ(host->resizeRequests().back().getWidth(), 1000);
    EXPECT_EQ(host->resizeRequests().back().getHeight(), 500);
    EXPECT_EQ(clientSize(onlyChild(*host)).cx, 1000);
    EXPECT_EQ(clientSize(onlyChild(*host)).cy, 500);
    // The whole panel redrawn at 125 %.
    EXPECT_TRUE(shows(modeLEDBody(1), kAmberOn, 8));
    EXPECT_TRUE(shows(levelSegmentCentre(L::kOutputMeterR, kLevelTopSegment), kHighOff));
    EXPECT_TRUE(recorder->calls.empty()) << "a zoom is no edit";
}

TEST_F(WinEditorTest, TheDetectorChoiceEditsTheDetectorThroughTheHost)
{
    // Edits queued before the choice are taken away, so pending then holds only this choice.
    instance->componentHandler().takePendingEdits();
    openMenuAndChoose(kSidechainEntry);
    expectGestures(recorder->calls, Karsel::kParamDetector, 1, 1.0);
    // Three recorded calls in all, so the choice touched nothing beyond the one detector gesture.
    EXPECT_EQ(recorder->calls.size(), 3u);
    EXPECT_DOUBLE_EQ(param(Karsel::kParamDetector), 1.0);
    const auto pending = instance->componentHandler().takePendingEdits();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].first, Karsel::kParamDetector);
    EXPECT_DOUBLE_EQ(pending[0].second, 1.0);

    recorder->calls.clear();
    host->runFor(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    openMenuAndChoose(kMainEntry);
    expectGestures(recorder->calls, Karsel::kParamDetector, 1, 0.0);
    EXPECT_DOUBLE_EQ(param(Karsel::kParamDetector), 0.0);
    EXPECT_TRUE(host->resizeRequests().empty()) << "no zoom change";
}

TEST_F(WinEditorTest, DraggingAKnobIsOneEditGestureAndTurnsItsFace)
{
    // At 75 % one step of the knob's travel (26 units) is 19.5 pixels: 40
    // pixels up are two coarse steps of 3 dB from 0 dB.
    const Pixel from = at(L::kInputKnobCentre);
    // Both results place 0 dB at step 30: the coarse drag lands 6 dB above it at 36, and the fine
    // drag 2 dB below it at 28.
    host->drag(from.x, from.y, from.x, from.y - 40);
    expectGestures(recorder->calls, Karsel::kParamInput, 1, stepValue(36));
    EXPECT_NEAR(param(Karsel::kParamInput), stepValue(36), 1e-6);
    // The button's release must end the capture that the drag took.
    EXPECT_EQ(GetCapture(), nullptr) << "the release gave the mouse back";
    // The face is redrawn later, so the mark at step 36 is polled for.
    EXPECT_TRUE(host->runUntil(
        [&] { return luminance(pixelAt(knobMark(L::kInputKnobCentre, 36))) > 200.; }));

    // With Shift held, in single decibels.
    recorder->calls.clear();
    host->runFor(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    // Shift is pressed through the system's input, so the editor sees it in the keyboard state
    // during the drag.
    host->pressKey(VK_SHIFT);
    const Pixel output = at(L::kOutputKnobCentre);
    host->drag(output.x, output.y, output.x, output.y + 40);
    host->releaseKey(VK_SHIFT);
    host->settle();
    expectGestures(recorder->calls, Karsel::kParamOutput, 1, stepValue(28));
}

TEST_F(WinEditorTest, TwentyOpeningsAndClosingsLeaveNoWindowAndNoWindowClass)
{
    HWND child = onlyChild(*host);
    ASSERT_NE(child, nullptr);
    // The class name and module are read while the window exists, so the class can still be looked
    // up after each close.
    wchar_t className[128] = {};
    GetClassNameW(child, className, 128);
    const auto moduleInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(child, GWLP_HINSTANCE));
    EXPECT_EQ(moduleInstance, static_cast<HINSTANCE>(module->handle()))
        << "the class belongs to the plug-in's module";
    // Every window of this thread is counted, the host's and the system's included.
    const auto threadWindows = []
    {
        int count = 0;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND, LPARAM counter) -> BOOL
            {
                ++*reinterpret_cast<int*>(counter);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&count));
        return count;
    };
    // Drawn once first: the system's own windows for drawing are there.
    ASSERT_TRUE(shows(modeLEDBody(1), kAmberOn, 8));
    // The baseline is taken after the first draw, so windows the system creates for drawing count
    // in it and not as something left behind.
    const int topLevelWindows = threadWindows();

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE(cycle);
        closeEditor();
        EXPECT_TRUE(host->childWindows().empty());
        WNDCLASSEXW info{};
        info.cbSize = sizeof(info);
        // Each close must unregister the editor's window class; GetClassInfoExW fails once the
        // class is gone.
        EXPECT_FALSE(GetClassInfoExW(moduleInstance, className, &info))
            << "the class outlives the editor";
        openEditor();
        ASSERT_NE(onlyChild(*host), nullptr);
        // Drawn every time.
        EXPECT_TRUE(shows(modeLEDBody(1), kAmberOn, 8));
    }
    closeEditor();
    EXPECT_TRUE(host->childWindows().empty());
    EXPECT_EQ(threadWindows(), topLevelWindows) << "a window of the editor's is left";
}

} // namespace
