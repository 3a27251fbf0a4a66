// The Linux editor window and popup menu on the shared Xvfb, driven through
// the editor host with real X input: a frame of the GUI library in an
// X11 child window, its events, drawing, timers and the popup menu.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editorhost.h"
#include "probeframe.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/linux/x11platformwindow.h"
#include "vstgui/lib/platform/linux/x11popupmenu.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/plugin-bindings/x11runloop.h"
#include "xvfbdisplay.h"

using namespace Steinberg;
using namespace VSTGUI;
using FenrowHost::EditorHost;
using FenrowHost::EditorHostOptions;

namespace
{

using namespace FenrowTest;

// Aliases for the probe frame's shared size and colours, so that pixel checks below read against
// the same values the probe frame draws with.
constexpr int kWidth = kProbeFrameWidth;
constexpr int kHeight = kProbeFrameHeight;
constexpr uint32_t kBackgroundPixel = kProbeFrameBackgroundPixel;
constexpr uint32_t kInnerPixel = kProbeInnerPixel;

// The probe frame in the X11 window, on the host's run loop.
class FrameView : public ProbeFrameView<X11::PlatformWindow>
{
public:
    FrameView() : ProbeFrameView(kPlatformTypeX11EmbedWindowID, PlatformType::kX11EmbedWindowID)
    {
    }

protected:
    // Builds the platform window on the run loop that the host's plug frame provides; without one
    // there is no window and the frame cannot open.
    SharedPointer<X11::PlatformWindow> makeWindow() override
    {
        auto runLoop = X11::VST3RunLoop::fromPlugFrame(plugFrame);
        return runLoop ? makeOwned<X11::PlatformWindow>(runLoop) : nullptr;
    }
};

class X11WindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VSTGUI::init(nullptr); }
    static void TearDownTestSuite() { VSTGUI::exit(); }

    // Starts a host on the shared Xvfb and opens a fresh FrameView in it. The 80 ms settle lets
    // the child window map and draw once before a test acts. With signalFds false, the host never
    // signals the descriptors, so only the timer path can deliver events.
    void open(bool signalFds = true)
    {
        EditorHostOptions options;
        options.display = FenrowTest::useXvfbDisplay();
        options.signalFileDescriptors = signalFds;
        std::string error;
        host = EditorHost::create(options, error);
        ASSERT_TRUE(host) << error;
        view = new FrameView;
        ASSERT_TRUE(host->open(view, error)) << error;
        host->settle(std::chrono::milliseconds(80));
    }
    // Closes the host before releasing the view, so the host no longer uses the view when the
    // test's reference goes. Both checks cover a test that failed inside open().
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
    // The 10-pixel inset keeps clicks clear of the probe view's edge. probeX's dx shifts a click
    // sideways, far enough from earlier ones that it cannot pair into a double click.
    static int probeY() { return static_cast<int>(kProbeRect.top) + 10; }

    std::unique_ptr<EditorHost> host;
    FrameView* view = nullptr;
};

TEST_F(X11WindowTest, EmbedsAnXEmbedChildAndDrawsTheFrame)
{
    open();
    const auto children = host->childWindows();
    // Exactly one child window must exist, and it must be the frame's own X11 window.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], view->window->getX11WindowID());

    // The child announces itself with _XEMBED_INFO (version 0, mapped).
    xcb_connection_t* c = xcb_connect(FenrowTest::xvfbDisplay().c_str(), nullptr);
    const char name[] = "_XEMBED_INFO";
    // The atom is interned with only_if_exists set, so this call looks the name up and creates no
    // new atom.
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    // Asks for two 32-bit values of the property. That is 8 bytes, which the length check below
    // expects.
    auto* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, children[0], atom->atom, atom->atom, 0, 2), nullptr);
    ASSERT_NE(prop, nullptr);
    ASSERT_EQ(xcb_get_property_value_length(prop), 8);
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(prop));
    EXPECT_EQ(values[0], 0u);
    // Only bit 0 of the flags word is checked, so any other flags may be set.
    EXPECT_EQ(values[1] & 1u, 1u);
    std::free(prop);
    std::free(atom);
    xcb_disconnect(c);

    // Waits for the first draw at (5,5), then checks the frame's width and its far corner. A frame
    // drawn at the wrong size would miss that corner.
    ASSERT_TRUE(host->runUntil([&] { return host->capture().pixel(5, 5) == kBackgroundPixel; }));
    const auto image = host->capture();
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.pixel(kWidth - 2, kHeight - 2), kBackgroundPixel);
}

TEST_F(X11WindowTest, ClicksDoubleClicksAndTheWheelArriveAsTheLibrarysEvents)
{
    open();
    host->click(probeX(), probeY());
    host->click(probeX(), probeY());
    // Two presses at the same spot, close in time, give click counts 1 then 2, and only the second
    // down state carries kDoubleClick.
    ASSERT_TRUE(host->runUntil([&] { return view->seen.legacyDowns.size() >= 2; }));
    EXPECT_EQ(view->seen.clickCounts[0], 1u);
    EXPECT_EQ(view->seen.clickCounts[1], 2u) << "the second quick press is a double click";
    EXPECT_EQ(view->seen.legacyDowns[0], kLButton);
    EXPECT_EQ(view->seen.legacyDowns[1], kLButton | kDoubleClick);
    EXPECT_GE(view->seen.ups, 2);

    // Far apart or slow presses are single clicks.
    host->click(probeX(30), probeY());
    // Waits the library's double-click time plus a 150 ms margin, so the next press at the same
    // spot cannot count as a second click.
    host->runFor(std::chrono::milliseconds(X11::InputTranslator::kDoubleClickTime + 150));
    host->click(probeX(30), probeY());
    ASSERT_TRUE(host->runUntil([&] { return view->seen.legacyDowns.size() >= 4; }));
    EXPECT_EQ(view->seen.legacyDowns[2], kLButton);
    EXPECT_EQ(view->seen.legacyDowns[3], kLButton);

    // Buttons 4 to 7 are the wheel, never buttons.
    for (int button : {4, 5, 6, 7})
        host->click(probeX(), probeY(), button);
    // Buttons 4 and 5 give vertical deltas of +1 and -1, and 6 and 7 give horizontal ones. The
    // down count staying at 4 shows that no wheel button produced a mouse down.
    ASSERT_TRUE(host->runUntil([&] { return view->seen.wheelDeltas.size() >= 4; }));
    EXPECT_EQ(view->seen.wheelDeltas[0], CPoint(0, 1));
    EXPECT_EQ(view->seen.wheelDeltas[1], CPoint(0, -1));
    EXPECT_EQ(view->seen.wheelDeltas[2], CPoint(1, 0));
    EXPECT_EQ(view->seen.wheelDeltas[3], CPoint(-1, 0));
    EXPECT_EQ(view->seen.legacyDowns.size(), 4u);
    for (auto state : view->seen.legacyDowns)
        EXPECT_EQ(state & (kButton4 | kButton5), 0);

    // A right press with Shift held: the modifier stays out of the buttons.
    host->pressKey(0xffe1);
    host->click(probeX(), probeY(), 3);
    host->click(probeX(), probeY(), 4);
    host->releaseKey(0xffe1);
    // The right press shows up as the fifth down, with kShift added to kRButton. The wheel click
    // made while the key was held is the fifth wheel event, and it carries Shift as a modifier.
    ASSERT_TRUE(host->runUntil([&] { return view->seen.legacyDowns.size() >= 5; }));
    EXPECT_EQ(view->seen.legacyDowns[4], kRButton | kShift);
    ASSERT_TRUE(host->runUntil([&] { return view->seen.wheelModifiers.size() >= 5; }));
    EXPECT_TRUE(view->seen.wheelModifiers[4].is(ModifierKey::Shift));
}

TEST_F(X11WindowTest, MovesWhileAButtonIsHeldCarryThatButton)
{
    open();
    // A drag in 4 steps should give at least 4 moves. The last one, made before the release, must
    // still report the left button as held.
    host->drag(probeX(), probeY(), probeX(40), probeY() + 30, 4);
    ASSERT_TRUE(host->runUntil([&] { return view->seen.ups == 1; }));
    ASSERT_GE(view->seen.moveButtons.size(), 4u);
    EXPECT_EQ(view->seen.moveButtons.back(), kLButton);
}

TEST_F(X11WindowTest, KeysReachTheFocusViewThroughXFocus)
{
    open();
    host->click(probeX(), probeY()); // takes focus for the window and the view
    host->tapKey('a');
    host->tapKey(0xff1b);
    host->pressKey(0xffe1);
    host->tapKey('b');
    host->releaseKey(0xffe1);
    // Four events are expected. They are 'a' as a character with no virtual key, Escape as a
    // virtual key with no character, the Shift press itself as ShiftModifier, and 'b' arriving as
    // 'B' with Shift set.
    ASSERT_TRUE(host->runUntil([&] { return view->seen.keys.size() >= 4; }));
    EXPECT_EQ(view->seen.keys[0].character, U'a');
    EXPECT_EQ(view->seen.keys[0].virt, VirtualKey::None);
    EXPECT_EQ(view->seen.keys[1].virt, VirtualKey::Escape);
    EXPECT_EQ(view->seen.keys[1].character, 0u);
    EXPECT_EQ(view->seen.keys[2].virt, VirtualKey::ShiftModifier);
    EXPECT_EQ(view->seen.keys[3].character, U'B');
    EXPECT_TRUE(view->seen.keys[3].modifiers.is(ModifierKey::Shift));
}

TEST_F(X11WindowTest, TheTimerKeepsTheWindowWorkingWhenDescriptorsAreNeverSignalled)
{
    // With descriptors never signalled, the click and the first draw can only arrive through the
    // run loop's timer.
    open(false);
    host->click(probeX(), probeY());
    EXPECT_TRUE(host->runUntil([&] { return view->seen.legacyDowns.size() == 1; }));
    EXPECT_TRUE(host->runUntil([&] { return host->capture().pixel(5, 5) == kBackgroundPixel; }));
}

TEST_F(X11WindowTest, AReopenedFrameDrawsItsViewsAgain)
{
    open();
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        // Pixel (20,130) lies in the probe's inner view. The failure message gives the cycle and
        // the pixel found, in hex.
        ASSERT_TRUE(host->runUntil([&] { return host->capture().pixel(20, 130) == kInnerPixel; }))
            << "cycle " << cycle << " " << std::hex << host->capture().pixel(20, 130);
        // Each cycle closes the frame, releases the view and opens a new one in the same host.
        // TearDown later closes and releases the last view.
        host->close();
        view->release();
        view = new FrameView;
        std::string error;
        ASSERT_TRUE(host->open(view, error)) << error;
    }
}

TEST_F(X11WindowTest, EveryExposureRedrawsTheWholeFrame)
{
    open();
    ASSERT_TRUE(host->runUntil([&] { return host->capture().pixel(5, 5) == kBackgroundPixel; }));
    // Hide and show the host window, as a host does when it closes and
    // reopens its plug-in window: the content comes back, not black.
    host->setVisible(false);
    host->settle();
    host->setVisible(true);
    // Both the top-left and the bottom-right corners must return to the background colour. A
    // redraw of only part of the frame would leave one of them unpainted.
    const bool redrawn = host->runUntil(
        [&]
        {
            const auto image = host->capture();
            return image.pixel(5, 5) == kBackgroundPixel &&
                   image.pixel(kWidth - 3, kHeight - 3) == kBackgroundPixel;
        });
    const auto image = host->capture();
    EXPECT_TRUE(redrawn) << std::hex << image.pixel(5, 5) << " "
                         << image.pixel(kWidth - 3, kHeight - 3) << " " << image.width;
}

} // namespace

namespace
{

// The popup menu on its own: opened on the window's connection, fed its
// events as the window does, chosen with real input.
class PopupMenuTest : public X11WindowTest
{
protected:
    void openMenu()
    {
        open();
        // The items give index 0 First, 1 a separator, 2 Second (checked), 3 Disabled and 4 More,
        // whose submenu holds Nested A and Nested B. A chosen path lists one index per level, so
        // {4, 1} means More then Nested B.
        auto item = [](const char* title)
        {
            X11::PopupItem i;
            i.title = title;
            return i;
        };
        X11::PopupItem more = item("More");
        more.submenu = {item("Nested A"), item("Nested B")};
        X11::PopupItem checked = item("Second");
        checked.checked = true;
        X11::PopupItem disabled = item("Disabled");
        disabled.enabled = false;
        X11::PopupItem separator;
        separator.separator = true;
        std::vector<X11::PopupItem> items{item("First"), separator, checked, disabled, more};
        // Opened as the window opens one: from inside its event handling.
        result.reset();
        ASSERT_TRUE(view->window->showPopup(items, CPoint(20, 20),
                                            [this](const std::vector<int>& path) {
                                                result = std::make_unique<std::vector<int>>(path);
                                            }));
        host->settle();
        // The popup is only looked up after a settle, so it has been created and mapped. Its
        // absence fails the test.
        menu = view->window->openPopup();
        ASSERT_NE(menu, nullptr);
    }
    // The centre of an item in host-window pixels.
    CPoint itemCentre(size_t level, int index)
    {
        int x, y, w, h;
        EXPECT_TRUE(menu->itemRootRect(level, index, x, y, w, h));
        const auto origin = host->windowSize();
        // Converts root coordinates to host-window pixels by subtracting the window origin. For
        // example, an item at root x=300 with width 100, in a window whose left edge is 250, gives
        // a centre x of 100.
        return CPoint(x + w / 2 - origin.left, y + h / 2 - origin.top);
    }
    bool closedWith(const std::vector<int>& path)
    {
        // Returns false if no choice arrives in time. Success also needs the path to match and the
        // window to report no open popup.
        if (!host->runUntil([&] { return result != nullptr; }))
            return false;
        EXPECT_EQ(*result, path);
        return *result == path && !view->window->hasOpenPopup();
    }

    std::unique_ptr<std::vector<int>> result;
    const X11::PopupMenu* menu = nullptr;
};

TEST_F(PopupMenuTest, OpensAsAnOverrideRedirectWindowWithTheGrabs)
{
    openMenu();
    EXPECT_TRUE(menu->hasGrab());
    // A connection of its own reads the attributes of the level-0 window, leaving the host's event
    // queue untouched.
    xcb_connection_t* c = xcb_connect(FenrowTest::xvfbDisplay().c_str(), nullptr);
    auto* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, menu->levelWindow(0)), nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_TRUE(attributes->override_redirect);
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
    std::free(attributes);
    xcb_disconnect(c);
}

TEST_F(PopupMenuTest, AClickOnAnItemChoosesIt)
{
    openMenu();
    const CPoint p = itemCentre(0, 2);
    host->click(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_TRUE(closedWith({2}));
}

TEST_F(PopupMenuTest, ArrowKeysAndEnterChooseSkippingSeparatorsAndDisabledItems)
{
    openMenu();
    host->tapKey(0xff54); // Down: First
    host->tapKey(0xff54); // Down: Second (the separator is skipped)
    // The menu path that follows is checked below as {4, 1}.
    host->tapKey(0xff54); // Down: More (the disabled item is skipped)
    host->tapKey(0xff53); // Right: into the submenu, on Nested A
    host->tapKey(0xff54); // Down: Nested B
    host->tapKey(0xff0d); // Return
    EXPECT_TRUE(closedWith({4, 1}));
}

TEST_F(PopupMenuTest, EscapeClosesWithoutAChoice)
{
    openMenu();
    host->tapKey(0xff54);
    host->tapKey(0xff1b);
    EXPECT_TRUE(closedWith({}));
}

TEST_F(PopupMenuTest, AClickOutsideClosesWithoutAChoice)
{
    openMenu();
    // The far corner of the frame lies outside the menu opened at (20,20). The press must close
    // the menu and never reach the probe view as a down.
    host->click(kWidth - 5, kHeight - 5);
    EXPECT_TRUE(closedWith({}));
    EXPECT_TRUE(view->seen.legacyDowns.empty()) << "the closing click belongs to the menu";
}

TEST_F(PopupMenuTest, ASubmenuOpensUnderThePointerAndItsItemIsChosen)
{
    openMenu();
    const CPoint more = itemCentre(0, 4);
    host->movePointer(static_cast<int>(more.x), static_cast<int>(more.y));
    // Hovering over More alone must open a second level before its item can be reached.
    ASSERT_TRUE(host->runUntil([&] { return menu->levelCount() == 2; }));
    const CPoint nested = itemCentre(1, 0);
    host->movePointer(static_cast<int>(nested.x), static_cast<int>(nested.y));
    host->click(static_cast<int>(nested.x), static_cast<int>(nested.y));
    EXPECT_TRUE(closedWith({4, 0}));
}

} // namespace
