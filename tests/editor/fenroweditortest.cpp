// The compressor's editor as the real controller builds it, opened off screen
// on a small stand-in panel: the zoom steps and the detector choice in the
// right-click menu (its own popup and a host's menu), what they do, the
// fixed window size, and editors that come and go or cannot open.

#include "fenroweditor.h"
#include "editortestsupport.h"

#include "compsettings.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace EditorTest;
using namespace VSTGUI;
using Karsel::FenrowEditor;
using Steinberg::IPlugView;
using Steinberg::IPtr;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;
using Steinberg::Vst::IContextMenuItem;
using Steinberg::Vst::ParamID;

namespace
{

// The stand-in panel (resources/panel.uidesc), in template coordinates.
constexpr double kTemplateWidth = 400.;
constexpr double kTemplateHeight = 200.;
// These points are in template coordinates; inWindow scales them by the current zoom before they
// are sent.
const CPoint kOnInputKnob(60, 60);
const CPoint kOnOutputKnob(160, 60);
const CPoint kOnDetectorLabel(300, 55);
// A point on no control, so a right press there reaches only the menu code.
const CPoint kOnBackground(200, 150);
// What a view without its bitmap should leave showing.
const CColor kPanelColor(0x20, 0x30, 0x40, 0xff);

// The default zoom's position in Karsel::kZoomFactors; the tests take it as the checked step of a
// new editor.
constexpr size_t kDefaultZoomIndex = 1;

//------------------------------------------------------------------------
// One line of a menu as the user sees it.
struct MenuLine
{
    std::string title;
    bool checked{false};

    // Both fields are compared, so a wrong check mark fails the same way a wrong title does.
    bool operator==(const MenuLine& other) const
    {
        return title == other.title && checked == other.checked;
    }
};

// Found by gtest through argument-dependent lookup, so failure messages print each line with its
// title and check state.
void PrintTo(const MenuLine& line, std::ostream* os)
{
    *os << '"' << line.title << '"' << (line.checked ? " (checked)" : "");
}

// The text both menu readers write for a separator, so an editor menu and a host menu compare as
// equals.
const std::string kSeparator = "---";

std::string zoomTitle(size_t index)
{
    // The factor times 100, rounded: 0.75 gives "UI Zoom 75%" and 1.25 gives "UI Zoom 125%".
    return "UI Zoom " + std::to_string(std::lround(Karsel::kZoomFactors[index] * 100.)) + "%";
}

std::vector<MenuLine> expectedMenu(size_t zoomIndex, bool sidechain)
{
    // Every zoom step with only the current one checked, then a separator, then the two detector
    // lines with exactly one of them checked.
    std::vector<MenuLine> lines;
    for (size_t i = 0; i < Karsel::kZoomFactors.size(); ++i)
        lines.push_back({zoomTitle(i), i == zoomIndex});
    lines.push_back({kSeparator, false});
    lines.push_back({"Detector: Main", !sidechain});
    lines.push_back({"Detector: Sidechain", sidechain});
    return lines;
}

std::vector<MenuLine> linesOf(const COptionMenu& menu)
{
    std::vector<MenuLine> lines;
    // Separators become kSeparator whatever their title holds.
    for (const auto& item : menu.getItemList())
    {
        // A submenu would show as a line with brackets, and never match.
        const std::string title = item->isSeparator() ? kSeparator : item->getTitle().getString();
        // A submenu gets brackets so that it can never equal an expected line.
        lines.push_back({item->getSubmenu() ? "[" + title + "]" : title, item->isChecked()});
    }
    return lines;
}

std::vector<MenuLine> linesOf(const HostContextMenu& menu)
{
    std::vector<MenuLine> lines;
    for (const auto& entry : menu.entries)
    {
        const auto flags = entry.item.flags;
        // Host flags are turned into the same lines: a separator becomes kSeparator, a group start
        // or end becomes a bracketed, unchecked line, and any other item keeps its title and check
        // flag.
        if (flags & IContextMenuItem::kIsSeparator)
            lines.push_back({kSeparator, false});
        else if (flags & (IContextMenuItem::kIsGroupStart | IContextMenuItem::kIsGroupEnd))
            lines.push_back({"[" + entry.title + "]", false});
        else
            lines.push_back({entry.title, (flags & IContextMenuItem::kIsChecked) != 0});
    }
    return lines;
}

std::vector<std::string> detectorEdit(double value)
{
    // The whole gesture as it lands in the shared log: begin at the host, then the controller's
    // own set, then perform and end at the host.
    return {describeCall("begin", Karsel::kParamDetector),
            describeCall("set", Karsel::kParamDetector, value),
            describeCall("perform", Karsel::kParamDetector, value),
            describeCall("end", Karsel::kParamDetector)};
}

// The calls that reached the host, without their values.
std::vector<std::string> hostCalls(const CallLog& log)
{
    std::vector<std::string> calls;
    for (const auto& call : log)
    {
        // rfind at position 0 is a prefix test; it drops the controller's own "set" lines.
        if (call.rfind("set ", 0) == 0)
            continue;
        // Cuts after the second word, so "perform 0 0.5000" becomes "perform 0". For "begin 8" the
        // second find gives npos, and substr keeps the whole line.
        const auto idEnd = call.find(' ', call.find(' ') + 1);
        calls.push_back(call.substr(0, idEnd));
    }
    return calls;
}

Modifiers modifiersOf(std::initializer_list<ModifierKey> keys)
{
    Modifiers modifiers;
    // Builds one Modifiers value holding every listed key.
    for (const auto key : keys)
        modifiers.add(key);
    return modifiers;
}

//------------------------------------------------------------------------
class FenrowEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // owned takes createView-style ownership of the new controller's first reference.
        // initialize gets no host context.
        controller = Steinberg::owned(new ObservedController(log));
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        // Each test starts with a plain recording handler; a test may swap in another through
        // useHandler before it opens the editor.
        useHandler(Steinberg::owned(new RecordingHandler(log)));
    }

    void TearDown() override
    {
        // Close the editor first, then detach the handler, then terminate, so nothing still open
        // calls into a terminated controller.
        closeEditor();
        controller->setComponentHandler(nullptr);
        controller->terminate();
    }

    void useHandler(IPtr<RecordingHandler> newHandler)
    {
        handler = newHandler;
        controller->setComponentHandler(handler);
    }

    void createEditor()
    {
        // The editor is built by the real controller. owned takes the reference createView
        // returns.
        view = Steinberg::owned(controller->createView(Steinberg::Vst::ViewType::kEditor));
        ASSERT_NE(view, nullptr);
        editor = dynamic_cast<FenrowEditor*>(view.get());
        ASSERT_NE(editor, nullptr);
        plugFrame = Steinberg::owned(new GrantingPlugFrame);
        // The frame is set before attaching, so any resize the editor asks for reaches a granting
        // frame that records it.
        view->setFrame(plugFrame);
    }

    void openEditor()
    {
        createEditor();
        // There is no parent window; the window maker the environment installed supplies an
        // off-screen one.
        ASSERT_EQ(view->attached(nullptr, kPlatformType), kResultTrue);
        // Read at once, because the next attach anywhere replaces it.
        window = lastWindow();
        ASSERT_NE(window, nullptr);
    }

    void closeEditor()
    {
        if (!view)
            return;
        // Only an attached editor has a frame, so an editor that was never opened, or failed to
        // open, is not sent removed.
        if (editor->getFrame())
            view->removed();
        view->setFrame(nullptr);
        // Dropping the last reference destroys the editor, so the raw pointers are cleared with
        // it.
        view = nullptr;
        editor = nullptr;
        window = nullptr;
    }

    // A press at a point of the template, in the window's pixels at the
    // current zoom; answers whether anything consumed it.
    bool press(const CPoint& where, MouseEventButtonState buttons, Modifiers modifiers = {})
    {
        // The event uses window pixels, so the same template point hits the same control at every
        // zoom.
        MouseDownEvent event(inWindow(where), buttons);
        event.modifiers = modifiers;
        return window->sendEvent(event);
    }
    bool rightPress(const CPoint& where = kOnBackground, Modifiers modifiers = {})
    {
        return press(where, MouseButton::Right, modifiers);
    }
    CPoint inWindow(const CPoint& where) const
    {
        // For example, at 0.75 kOnInputKnob (60, 60) becomes (45, 45); at 1.25 it becomes (75,
        // 75).
        const double zoom = editor->getZoomFactor();
        return CPoint(where.x * zoom, where.y * zoom);
    }

    // The off-screen window keeps the menu the editor popped instead of showing it; null when none
    // is waiting.
    COptionMenu* shownMenu() const { return window->getPendingMenu(); }
    std::vector<MenuLine> shownLines() const
    {
        return shownMenu() ? linesOf(*shownMenu()) : std::vector<MenuLine>{};
    }
    // -1 answers the waiting menu with no item chosen.
    void dismissMenu() { EXPECT_TRUE(window->answerPendingMenu(-1)); }
    void choose(const std::string& title)
    {
        ASSERT_NE(shownMenu(), nullptr);
        const auto& items = shownMenu()->getItemList();
        // The index counts separators too, because answerPendingMenu takes the position in the
        // item list.
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (!items[i]->isSeparator() && items[i]->getTitle().getString() == title)
            {
                // Answering with the item's position runs it as if the user had picked it.
                window->answerPendingMenu(static_cast<int32_t>(i));
                return;
            }
        }
        // FAIL only returns from this helper; the calling test keeps running.
        FAIL() << "no item " << title;
    }
    // Right press, then the item.
    void pick(const std::string& title)
    {
        // The press goes to the background, so no control under the mouse takes it.
        ASSERT_TRUE(rightPress());
        choose(title);
    }

    ViewRect windowSize() const
    {
        ViewRect size;
        // Asks the view itself, which reports the window's size at the current zoom.
        EXPECT_EQ(view->getSize(&size), kResultTrue);
        return size;
    }

    std::string detectorReadout() const
    {
        auto* root = editor->getFrame()->getView(0)->asViewContainer();
        auto* label = dynamic_cast<CTextLabel*>(root->getView(2));
        return label ? label->getText().getString() : "(no label)";
    }

    // Declared first, so the scratch resource path is in place before any editor loads its
    // description, and it is restored only after every other member is gone.
    ScratchResources resources{"panel.uidesc"};
    CallLog log;
    IPtr<ObservedController> controller;
    IPtr<RecordingHandler> handler;
    IPtr<GrantingPlugFrame> plugFrame;
    IPtr<IPlugView> view;
    // Non-owning; it points into view and is cleared together with it.
    FenrowEditor* editor{nullptr};
    OffscreenWindow* window{nullptr};
};

//------------------------------------------------------------------------
TEST_F(FenrowEditorTest, EveryCreateViewBuildsAnIndependentEditorAtSeventyFivePercent)
{
    // A second view from the same controller, opened beside the first.
    openEditor();
    auto second = Steinberg::owned(controller->createView("editor"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.get(), view.get());
    auto* secondEditor = dynamic_cast<FenrowEditor*>(second.get());
    ASSERT_NE(secondEditor, nullptr);
    auto secondFrame = Steinberg::owned(new GrantingPlugFrame);
    second->setFrame(secondFrame);
    ASSERT_EQ(second->attached(nullptr, kPlatformType), kResultTrue);
    auto* secondWindow = lastWindow();
    // Each attach makes its own window, so the two editors receive their events separately.
    ASSERT_NE(secondWindow, window);

    for (auto* each : {editor, secondEditor})
    {
        // 400 x 200 at 0.75 gives the 300 x 150 checked below for both editors.
        EXPECT_DOUBLE_EQ(each->getZoomFactor(), Karsel::kDefaultZoom);
        EXPECT_TRUE(static_cast<bool>(each->contextMenuExtension));
        ViewRect size;
        EXPECT_EQ(static_cast<IPlugView*>(each)->getSize(&size), kResultTrue);
        EXPECT_EQ(size.getWidth(), 300);
        EXPECT_EQ(size.getHeight(), 150);
    }

    // Each has the four zoom steps, and a step chosen in one leaves the other.
    MouseDownEvent rightDown(CPoint(10, 10), MouseButton::Right);
    // (10, 10) in the second window is background at any zoom.
    EXPECT_TRUE(secondWindow->sendEvent(rightDown));
    // The press in one window leaves no menu waiting in the other.
    EXPECT_EQ(shownMenu(), nullptr);
    ASSERT_NE(secondWindow->getPendingMenu(), nullptr);
    EXPECT_EQ(linesOf(*secondWindow->getPendingMenu()), expectedMenu(kDefaultZoomIndex, false));
    // Item 3 is the 1.25 step. Only the second frame is asked for its size, 500 x 250.
    secondWindow->answerPendingMenu(3);
    EXPECT_DOUBLE_EQ(secondEditor->getZoomFactor(), 1.25);
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), Karsel::kDefaultZoom);
    EXPECT_TRUE(plugFrame->requests.empty());
    EXPECT_EQ(secondFrame->requests,
              (std::vector<std::pair<Steinberg::int32, Steinberg::int32>>{{500, 250}}));

    ASSERT_TRUE(rightPress());
    // The first editor still shows the default step checked.
    EXPECT_EQ(shownLines(), expectedMenu(kDefaultZoomIndex, false));
    dismissMenu();

    // The fixture only closes its own view, so the second one is taken down here.
    second->removed();
    second->setFrame(nullptr);
}

TEST_F(FenrowEditorTest, CreateViewAnswersNullForAnyOtherName)
{
    // The reference count must not change, which shows a rejected name takes no reference.
    const auto references = controller->getRefCount();
    for (const char* name :
         {static_cast<const char*>(nullptr), "Editor", "EDITOR", "", "editor ", "editorx", "edit"})
    {
        // Only the exact name is taken: a different case, extra whitespace, a prefix or a longer
        // name all give null.
        EXPECT_EQ(controller->createView(name), nullptr) << (name ? name : "(null)");
    }
    EXPECT_EQ(controller->getRefCount(), references);
}

TEST_F(FenrowEditorTest, TheHostMayNeverResizeTheWindow)
{
    createEditor();
    // Checked while closed at every step, then while open at every step chosen from the menu.
    for (const double zoom : Karsel::kZoomFactors)
    {
        editor->setZoomFactor(zoom);
        EXPECT_EQ(view->canResize(), kResultFalse) << "closed, zoom " << zoom;
    }
    // Back to the default before attaching, so the menu's zoom lines start from the default step.
    editor->setZoomFactor(Karsel::kDefaultZoom);
    ASSERT_EQ(view->attached(nullptr, kPlatformType), kResultTrue);
    window = lastWindow();
    EXPECT_EQ(view->canResize(), kResultFalse) << "open";
    for (size_t i = 0; i < Karsel::kZoomFactors.size(); ++i)
    {
        pick(zoomTitle(i));
        ASSERT_DOUBLE_EQ(editor->getZoomFactor(), Karsel::kZoomFactors[i]);
        EXPECT_EQ(view->canResize(), kResultFalse) << "open, zoom " << Karsel::kZoomFactors[i];
    }
}

//------------------------------------------------------------------------
TEST_F(FenrowEditorTest, RightPressShowsTheZoomStepsAndTheDetectorChoice)
{
    struct Case
    {
        double detector;
        bool sidechain;
    };
    // The detector lines switch at 0.5: below it Main is checked, at or above it Sidechain is.
    const Case cases[] = {{0.0, false}, {0.25, false}, {0.4999, false}, {0.5, true}, {1.0, true}};
    openEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "Detector " << c.detector);
        controller->setParamNormalized(Karsel::kParamDetector, c.detector);

        // A new editor, then after each zoom step chosen from the menu itself.
        std::optional<size_t> chosen;
        // One more pass than there are steps. The first pass shows a new editor's menu, each later
        // one shows the step chosen last, and the final pass only dismisses the menu.
        for (size_t step = 0; step <= Karsel::kZoomFactors.size(); ++step)
        {
            const size_t zoomIndex = chosen.value_or(kDefaultZoomIndex);
            SCOPED_TRACE(testing::Message() << "zoom " << Karsel::kZoomFactors[zoomIndex]);
            ASSERT_TRUE(rightPress());
            ASSERT_NE(shownMenu(), nullptr);
            EXPECT_EQ(shownLines(), expectedMenu(zoomIndex, c.sidechain));
            for (size_t i = 0; i < Karsel::kZoomFactors.size(); ++i)
            {
                // Each zoom line is a command item in the zoom category, with its title as command
                // name, its index as tag, and the editor as target.
                auto item = shownMenu()->getEntry(static_cast<int32_t>(i)).cast<CCommandMenuItem>();
                ASSERT_TRUE(item);
                EXPECT_TRUE(item->isCommandCategory(Karsel::kZoomCommandCategory));
                EXPECT_EQ(item->getCommandName().getString(), item->getTitle().getString());
                EXPECT_EQ(item->getTag(), static_cast<int32_t>(i));
                EXPECT_EQ(item->getItemTarget(), static_cast<ICommandMenuItemTarget*>(editor));
            }
            // The editor is itself again while the menu waits.
            EXPECT_EQ(editor->getDelegate(), nullptr);

            // On the extra pass there is nothing left to choose.
            if (step == Karsel::kZoomFactors.size())
            {
                dismissMenu();
                break;
            }
            chosen = step;
            choose(zoomTitle(step));
            ASSERT_DOUBLE_EQ(editor->getZoomFactor(), Karsel::kZoomFactors[step]);
        }
        // Back to the default, so the next detector case starts from a new editor's menu.
        editor->setZoomFactor(Karsel::kDefaultZoom);
    }
}

TEST_F(FenrowEditorTest, ModifierKeysHeldStillOpenTheMenu)
{
    openEditor();
    // Each modifier alone, then all three at once.
    const Modifiers cases[] = {
        modifiersOf({ModifierKey::Shift}), modifiersOf({ModifierKey::Control}),
        modifiersOf({ModifierKey::Alt}),
        modifiersOf({ModifierKey::Shift, ModifierKey::Control, ModifierKey::Alt})};
    for (const auto& modifiers : cases)
    {
        // A press on a knob still opens the menu rather than working the knob.
        EXPECT_TRUE(rightPress(kOnInputKnob, modifiers));
        EXPECT_EQ(shownLines(), expectedMenu(kDefaultZoomIndex, false));
        dismissMenu();
    }
    // The knob under the mouse never saw the presses.
    EXPECT_TRUE(log.empty());
}

TEST_F(FenrowEditorTest, OtherMouseEventsOpenNoMenuAndReachTheViews)
{
    // Even a host that offers its own menu must not be asked for these events.
    auto host = Steinberg::owned(new ContextMenuHost(log));
    useHandler(host);
    openEditor();

    // Right held together with another button, which must not count as a right press.
    MouseEventButtonState rightAndLeft(MouseButton::Right);
    rightAndLeft.add(MouseButton::Left);
    MouseEventButtonState rightAndMiddle(MouseButton::Right);
    rightAndMiddle.add(MouseButton::Middle);

    struct Case
    {
        const char* name;
        std::function<bool()> send;
        bool consumed;
        // What the knob under the mouse sends the host first (a press may also
        // move it, depending on the knob mode).
        std::vector<std::string> edits;
    };
    // Each case sends one event and says whether it is consumed and which edits the knob under the
    // mouse sends first.
    const Case cases[] = {
        {"left press", [&] { return press(kOnInputKnob, MouseButton::Left); }, true, {"begin 0"}},
        {"left release",
         [&]
         {
             MouseUpEvent event(inWindow(kOnInputKnob), MouseButton::Left);
             return window->sendEvent(event);
         },
         true,
         {"end 0"}},
        {"middle press", [&] { return press(kOnInputKnob, MouseButton::Middle); }, false, {}},
        {"right with left", [&] { return press(kOnBackground, rightAndLeft); }, false, {}},
        {"right with middle", [&] { return press(kOnBackground, rightAndMiddle); }, false, {}},
        {"right release",
         [&]
         {
             MouseUpEvent event(inWindow(kOnBackground), MouseButton::Right);
             return window->sendEvent(event);
         },
         false,
         {}},
        {"move with right",
         [&]
         {
             MouseMoveEvent event(inWindow(kOnBackground), MouseButton::Right);
             return window->sendEvent(event);
         },
         false,
         {}},
        {"wheel",
         [&]
         {
             MouseWheelEvent event;
             event.mousePosition = inWindow(kOnInputKnob);
             event.deltaY = 1.;
             return window->sendEvent(event);
         },
         true,
         {"begin 0", "perform 0", "end 0"}},
    };
    for (const auto& c : cases)
    {
        // Each case starts with an empty log.
        log.clear();
        EXPECT_EQ(c.send(), c.consumed) << c.name;
        EXPECT_EQ(shownMenu(), nullptr) << c.name;
        EXPECT_EQ(host->menusCreated, 0) << c.name;
        auto calls = hostCalls(log);
        // When edits are expected, only their leading part is compared, since a press may move the
        // knob as well. For example, a left press logging "begin 0" then "perform 0" is cut to
        // "begin 0". When none are expected, any call fails.
        if (calls.size() > c.edits.size() && !c.edits.empty())
            calls.resize(c.edits.size());
        EXPECT_EQ(calls, c.edits) << c.name;
    }
}

TEST_F(FenrowEditorTest, WithoutZoomFactorsTheLibraryHandlesThePressAsItWould)
{
    // A delegate with its own menu; asked counts how often the library turned to it.
    struct OwnMenu : VST3EditorDelegate
    {
        int asked{0};
        COptionMenu* createContextMenu(const CPoint&, VST3Editor*) override
        {
            ++asked;
            auto* menu = new COptionMenu();
            // A one-line menu whose only line reads "Own".
            menu->addEntry(new CCommandMenuItem(CCommandMenuItem::Desc("Own")), -1);
            return menu;
        }
    } ownMenu;
    openEditor();
    editor->setDelegate(&ownMenu);

    // With zoom steps the editor's menu replaces the delegate's, and the
    // delegate is back afterwards.
    ASSERT_TRUE(rightPress());
    EXPECT_EQ(shownLines(), expectedMenu(kDefaultZoomIndex, false));
    EXPECT_EQ(ownMenu.asked, 0);
    EXPECT_EQ(editor->getDelegate(), &ownMenu);
    dismissMenu();

    // With no zoom steps, the press goes the library's usual way, which asks the delegate for its
    // menu.
    editor->setAllowedZoomFactors({});
    ASSERT_TRUE(rightPress());
    EXPECT_EQ(ownMenu.asked, 1);
    EXPECT_EQ(shownLines(), (std::vector<MenuLine>{{"Own", false}}));
    dismissMenu();
    // ownMenu is a local that ends with this test body, before TearDown closes the editor, so it
    // is detached here.
    editor->setDelegate(nullptr);
}

//------------------------------------------------------------------------
TEST_F(FenrowEditorTest, AZoomItemZoomsAndAsksTheHostForTheNewSizeOnlyWhenItChanges)
{
    struct Step
    {
        size_t item;
        std::vector<std::pair<Steinberg::int32, Steinberg::int32>> requests;
    };
    // Choosing the current step again asks for nothing. Each change asks for the template size
    // times the new factor: 0.5 gives 200 x 100.
    const Step steps[] = {
        {3, {{500, 250}}}, {3, {}},           {0, {{200, 100}}},
        {0, {}},           {1, {{300, 150}}}, {2, {{400, 200}}},
    };
    openEditor();
    // Choosing the step that is already checked changes nothing and asks the frame for nothing.
    pick(zoomTitle(kDefaultZoomIndex)); // the checked one: nothing happens
    EXPECT_TRUE(plugFrame->requests.empty());
    for (const auto& step : steps)
    {
        SCOPED_TRACE(zoomTitle(step.item));
        // Cleared per step, so each step's requests are checked on their own.
        plugFrame->requests.clear();
        pick(zoomTitle(step.item));
        EXPECT_DOUBLE_EQ(editor->getZoomFactor(), Karsel::kZoomFactors[step.item]);
        EXPECT_EQ(plugFrame->requests, step.requests);
        const auto size = windowSize();
        // The reported size is the template size times the factor, rounded: 400 x 0.75 gives 300.
        EXPECT_EQ(size.getWidth(), std::lround(kTemplateWidth * Karsel::kZoomFactors[step.item]));
        EXPECT_EQ(size.getHeight(), std::lround(kTemplateHeight * Karsel::kZoomFactors[step.item]));
    }
}

TEST_F(FenrowEditorTest, ADetectorItemMakesTheWholeEditGestureEvenWhenAlreadyChosen)
{
    struct Case
    {
        double before;
        const char* item;
        double value;
        const char* readout;
    };
    // These include choosing the value already set, and starting from 0.5, which Sidechain sets to
    // 1.0.
    const Case cases[] = {
        {0.0, "Detector: Main", 0.0, "Main"},
        {0.0, "Detector: Sidechain", 1.0, "Sidechain"},
        {1.0, "Detector: Sidechain", 1.0, "Sidechain"},
        {1.0, "Detector: Main", 0.0, "Main"},
        {0.5, "Detector: Sidechain", 1.0, "Sidechain"},
    };
    openEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.item << " from " << c.before);
        // Set before the press, so the menu is built from this value.
        controller->setParamNormalized(Karsel::kParamDetector, c.before);
        ASSERT_TRUE(rightPress());
        // Cleared after the press, so only the calls made by the choice remain.
        log.clear();
        choose(c.item);
        // The full gesture appears even when the value does not change.
        EXPECT_EQ(log, detectorEdit(c.value));
        EXPECT_EQ(controller->getParamNormalized(Karsel::kParamDetector), c.value);
        EXPECT_EQ(detectorReadout(), c.readout);
    }
}

TEST_F(FenrowEditorTest, WithoutAComponentHandlerTheDetectorStillChanges)
{
    // With no handler, only the controller's own set reaches the log, yet the value and the label
    // still change.
    controller->setComponentHandler(nullptr);
    openEditor();
    ASSERT_TRUE(rightPress());
    log.clear();
    choose("Detector: Sidechain");
    EXPECT_EQ(log, (CallLog{describeCall("set", Karsel::kParamDetector, 1.0)}));
    EXPECT_EQ(controller->getParamNormalized(Karsel::kParamDetector), 1.0);
    EXPECT_EQ(detectorReadout(), "Sidechain");
}

TEST_F(FenrowEditorTest, TheDetectorChoiceNeedsNoDetectorControl)
{
    // A second ScratchResources takes over the resource path. It is destroyed first and restores
    // the fixture's folder.
    ScratchResources withoutDetector("nodetector.uidesc");
    openEditor();
    ASSERT_TRUE(rightPress());
    EXPECT_EQ(shownLines(), expectedMenu(kDefaultZoomIndex, false));
    log.clear();
    choose("Detector: Sidechain");
    EXPECT_EQ(log, detectorEdit(1.0));
    ASSERT_TRUE(rightPress());
    // The new menu shows the changed value even with no control on the panel for it.
    EXPECT_EQ(shownLines(), expectedMenu(kDefaultZoomIndex, true));
    dismissMenu();
}

//------------------------------------------------------------------------
TEST_F(FenrowEditorTest, AHostMenuGetsTheSameEntriesAndTheParameterUnderTheMouse)
{
    auto host = Steinberg::owned(new ContextMenuHost(log));
    useHandler(host);
    openEditor();

    struct Case
    {
        CPoint where;
        std::optional<ParamID> parameter;
    };
    // Points on the two knobs and the detector label give their parameters; the background gives
    // none.
    const Case cases[] = {
        {kOnInputKnob, Karsel::kParamInput},
        {kOnOutputKnob, Karsel::kParamOutput},
        {kOnDetectorLabel, Karsel::kParamDetector},
        {kOnBackground, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "at " << c.where.x << ", " << c.where.y);
        // A new host menu is made for each press.
        const int before = host->menusCreated;
        EXPECT_TRUE(rightPress(c.where));
        EXPECT_EQ(host->menusCreated, before + 1);
        EXPECT_EQ(host->askingView, view.get());
        EXPECT_EQ(host->parameterUnderMouse, c.parameter);
        ASSERT_TRUE(host->lastMenu);
        EXPECT_EQ(linesOf(*host->lastMenu), expectedMenu(kDefaultZoomIndex, false));
        // Each press makes a new menu, so each one pops up exactly once.
        EXPECT_EQ(host->lastMenu->popups, 1);
        EXPECT_EQ(shownMenu(), nullptr); // the host shows it, not the editor
    }

    // Its entries act as the editor's own do.
    log.clear();
    // The host's entries carry the editor's targets, so picking them edits and zooms as the
    // editor's own menu does.
    host->lastMenu->choose("Detector: Sidechain");
    EXPECT_EQ(log, detectorEdit(1.0));
    host->lastMenu->choose(zoomTitle(3));
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), 1.25);
    EXPECT_EQ(plugFrame->requests,
              (std::vector<std::pair<Steinberg::int32, Steinberg::int32>>{{500, 250}}));

    EXPECT_TRUE(rightPress());
    // The next menu is built from the new state: step 3 checked and Sidechain checked.
    EXPECT_EQ(linesOf(*host->lastMenu), expectedMenu(3, true));
}

//------------------------------------------------------------------------
TEST_F(FenrowEditorTest, TheMenuHoldsTheControllerWithoutAReference)
{
    // The count with no editor, the baseline every later count is measured against.
    const auto alone = controller->getRefCount();
    {
        // What the library's own editor takes on the controller.
        auto plain =
            Steinberg::owned(new VST3Editor(controller, "view", "fenrowcompeditor.uidesc"));
        // The library's own editor takes exactly one reference on the controller, and drops it
        // when it goes.
        EXPECT_EQ(controller->getRefCount(), alone + 1);
    }
    openEditor();
    const auto withEditor = controller->getRefCount();
    // This editor takes the same single reference.
    EXPECT_EQ(withEditor, alone + 1);

    ASSERT_TRUE(rightPress());
    EXPECT_EQ(controller->getRefCount(), withEditor);
    // A copy of the extension, used outside any press.
    auto extension = editor->contextMenuExtension; // copies hold nothing either
    auto menu = makeOwned<COptionMenu>();
    extension(menu);
    Karsel::appendDetectorItems(controller, menu);
    // Six entries after the extension and the detector items, with the reference count unchanged
    // throughout.
    EXPECT_EQ(menu->getNbEntries(), 6);
    EXPECT_EQ(controller->getRefCount(), withEditor);
    choose("Detector: Sidechain");
    EXPECT_EQ(controller->getRefCount(), withEditor);

    // Both are dropped before closing, so the final count reflects the editor alone.
    menu = nullptr;
    extension = nullptr;
    closeEditor();
    // Back to the baseline, so nothing else kept a reference.
    EXPECT_EQ(controller->getRefCount(), alone);
}

TEST_F(FenrowEditorTest, ReopeningBringsTheEditorBackAtSeventyFivePercent)
{
    openEditor();
    // Step 3 is 1.25. Reopening must not carry this zoom over.
    pick(zoomTitle(3));
    ASSERT_DOUBLE_EQ(editor->getZoomFactor(), 1.25);
    closeEditor();

    openEditor();
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), Karsel::kDefaultZoom);
    EXPECT_EQ(windowSize().getWidth(), 300);
    EXPECT_EQ(windowSize().getHeight(), 150);
    ASSERT_TRUE(rightPress());
    EXPECT_EQ(shownLines(), expectedMenu(kDefaultZoomIndex, false));
    dismissMenu();
}

TEST_F(FenrowEditorTest, FiftyOpenCloseCyclesLeaveNothingBehind)
{
    const auto references = controller->getRefCount();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        openEditor();
        // Odd cycles pick Sidechain. Even cycles step through the zoom items as (cycle / 2) % 4:
        // cycle 0 picks item 0, cycle 6 item 3, cycle 8 item 0 again.
        pick(cycle % 2 ? "Detector: Sidechain" : zoomTitle(static_cast<size_t>(cycle / 2) % 4));
        ASSERT_TRUE(rightPress());
        dismissMenu();
        view->removed();
        view->setFrame(nullptr);
        // take removes the pointer from the IPtr without releasing it. The explicit release must
        // then return 0, showing nothing else holds the view.
        EXPECT_EQ(view.take()->release(), 0u);
        editor = nullptr;
        window = nullptr;
        // Each cycle must return the controller to its starting count.
        EXPECT_EQ(controller->getRefCount(), references);
    }
}

//------------------------------------------------------------------------
TEST_F(FenrowEditorTest, ADescriptionThatCannotBeReadOpensNoWindow)
{
    struct Case
    {
        const char* name;
        const char* description;
    };
    // An empty name copies no file, so the description is missing altogether.
    const Case cases[] = {
        {"missing file", ""},
        {"malformed XML", "broken.uidesc"},
        {"no view template", "notemplate.uidesc"},
    };
    const auto references = controller->getRefCount();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScratchResources broken(c.description);
        createEditor();
        // The attach fails and leaves no frame behind.
        EXPECT_EQ(view->attached(nullptr, kPlatformType), kResultFalse);
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(view->canResize(), kResultFalse);
        // removed is still sent after the failed attach, and the release that follows must bring
        // the count back to 0.
        view->removed();
        view->setFrame(nullptr);
        EXPECT_EQ(view.take()->release(), 0u);
        editor = nullptr;
        EXPECT_EQ(controller->getRefCount(), references);
    }
}

TEST_F(FenrowEditorTest, AMissingBitmapDrawsNothing)
{
    const CColor kBitmapColor(0xe0, 0x80, 0x10, 0xff);
    ScratchResources withBitmaps("bitmaps.uidesc");
    withBitmaps.drawBitmap("present.png", kBitmapColor, 40, 40);
    openEditor();
    // Draws into the off-screen buffer so its pixels can be read.
    window->renderAll();
    // Centres of the two 40 x 40 views at (20, 20) and (120, 20), zoomed.
    const CPoint present = inWindow(CPoint(40, 40));
    // At 0.75, (140, 40) becomes (105, 30); the casts below cut off any fraction.
    const CPoint missing = inWindow(CPoint(140, 40));
    EXPECT_EQ(window->getPixel(static_cast<uint32_t>(present.x), static_cast<uint32_t>(present.y)),
              kBitmapColor);
    EXPECT_EQ(window->getPixel(static_cast<uint32_t>(missing.x), static_cast<uint32_t>(missing.y)),
              kPanelColor);
}

//------------------------------------------------------------------------
TEST(ZoomEntries, BuildTheZoomItemsFromAnyFactorsAndCallTheExtensionLast)
{
    // Uneven factors. The expected titles show 0.125 rounding to 13%, NaN to 0%, and 1e300 capped
    // at 2147483647%.
    const std::vector<double> factors = {0.5, 0.125, 2.0, std::numeric_limits<double>::quiet_NaN(),
                                         1e300};
    int extensionCalls = 0;
    const FenrowEditor::ContextMenuExtension extension = [&](COptionMenu* menu)
    {
        ++extensionCalls;
        // Five entries when it runs, so the extension comes after every zoom item.
        EXPECT_EQ(menu->getNbEntries(), 5); // after the zoom items
        menu->addEntry(new CMenuItem("extra"), -1);
    };
    FenrowEditor::ZoomEntries entries;
    entries.zoomFactors = &factors;
    // 2.0 equals the third factor, so only that line is checked.
    entries.currentZoom = 2.0;
    entries.menuExtension = &extension;

    // No editor is passed, so the zoom items get no target.
    auto menu = VSTGUI::owned(entries.createContextMenu(CPoint(), nullptr));
    ASSERT_TRUE(menu);
    EXPECT_EQ(extensionCalls, 1);
    EXPECT_EQ(linesOf(*menu), (std::vector<MenuLine>{{"UI Zoom 50%", false},
                                                     {"UI Zoom 13%", false},
                                                     {"UI Zoom 200%", true},
                                                     {"UI Zoom 0%", false},
                                                     {"UI Zoom 2147483647%", false},
                                                     {"extra", false}}));
    for (int32_t i = 0; i < 5; ++i)
    {
        auto item = menu->getEntry(i).cast<CCommandMenuItem>();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->getTag(), i);
        EXPECT_EQ(item->getItemTarget(), nullptr); // no editor asked
    }

    // No extension, no factors: an empty menu.
    FenrowEditor::ZoomEntries bare;
    // A default ZoomEntries has neither factors nor an extension.
    auto empty = VSTGUI::owned(bare.createContextMenu(CPoint(), nullptr));
    EXPECT_EQ(empty->getNbEntries(), 0);

    ParamID untouched = 77;
    // The search fails and leaves the id untouched.
    EXPECT_FALSE(entries.findParameter(CPoint(1, 1), untouched, nullptr));
    EXPECT_EQ(untouched, 77u);
    EXPECT_FALSE(entries.isPrivateParameter(Karsel::kParamDetector));
}

} // namespace
