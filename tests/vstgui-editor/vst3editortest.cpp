// The VST3 editor binding on a real EditControllerEx1, in process and off
// screen: parameter binding both ways, zoom and content scale with the resize
// requests they make, the context menu through a delegate and through a
// host's IComponentHandler3, and keys returned to the host.

#include "vstgui/plugin-bindings/vst3editor.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/cparamdisplay.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"
#include "vstgui/lib/platform/common/recordingdrawdevice.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/vstguiinit.h"

#include "base/source/fstring.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "public.sdk/source/vst/vstparameters.h"

#include "guitestsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace VSTGUI;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// The window type the editor opens in on this platform, and the other one.
#if defined(_WIN32)
const FIDString kNativePlatformType = kPlatformTypeHWND;
// Attaching with this type has to fail, so the refusal test asks for a window type this platform's
// build cannot host.
const FIDString kForeignPlatformType = kPlatformTypeX11EmbedWindowID;
#else
const FIDString kNativePlatformType = kPlatformTypeX11EmbedWindowID;
const FIDString kForeignPlatformType = kPlatformTypeHWND;
#endif

// The IDs have gaps: no parameter is registered as 2 or 4, so a control tagged with such an ID
// finds no parameter to bind to.
constexpr ParamID kGain = 0;
constexpr ParamID kSteps = 1;
constexpr ParamID kMeter = 3;
constexpr ParamID kPrivate = 5;
constexpr ParamID kLevel = 6;
constexpr ParamID kTrim = 7;
constexpr ParamID kShape = 8;

// Pixel points inside the test description's views at zoom 1.
const CPoint kOnGainKnob(20, 20);
// All three points lie on the first row of controls; they are in template pixels, so at a zoom
// other than 1 a test has to scale them first, as the host-menu test does for the gain knob.
const CPoint kOnStepsKnob(70, 20);
const CPoint kOnPrivateKnob(120, 20);
// Lies within the 200 by 100 template but hits none of its controls, so a right press there
// reaches the editor with no control parameter under the mouse.
const CPoint kOnBackground(100, 95);

// Converts the SDK's UTF-16 text to UTF-8 through String; when no 8-bit text results, the empty
// string is returned instead of a null pointer.
std::string toUtf8(const TChar* text)
{
    String string(text);
    string.toMultiByte(kCP_Utf8);
    return string.text8() ? string.text8() : "";
}

//------------------------------------------------------------------------
/** A parameter in decibels whose text is its own ("+6 dB"), not the number. */
class DecibelParameter : public RangeParameter
{
public:
    // The plain range runs symmetrically from -range to +range with a default of 0 dB, which
    // normalizes to 0.5. Level (30, 60 steps) therefore moves in 1 dB steps, while Trim (12, 0
    // steps) is continuous.
    DecibelParameter(const TChar* title, ParamID id, ParamValue range, int32 stepCount)
        : RangeParameter(title, id, STR16("dB"), -range, range, 0., stepCount,
                         ParameterInfo::kCanAutomate)
    {
    }
    void toString(ParamValue normalized, String128 text) const override
    {
        char ascii[32];
        // The format forces a sign and rounds to whole decibels. For Level at 0.45: -30 + 0.45 *
        // 60 = -3, which gives "-3 dB". At 0.5 the plain value is 0, which gives "+0 dB".
        std::snprintf(ascii, sizeof(ascii), "%+.0f dB", toPlain(normalized));
        // Widens the ASCII text into the caller's String128 buffer, given as 128 characters long.
        UString(text, 128).fromAscii(ascii);
    }
};

//------------------------------------------------------------------------
class TestController : public EditControllerEx1
{
public:
    // The base class is initialized first, and a failure returns before any parameter is added.
    // The parameters then become the fixed set that every test binds its controls to.
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const auto result = EditControllerEx1::initialize(context);
        if (result != kResultOk)
            return result;
        // Arguments: no units, 0 steps (continuous), default normalized 0.25, automatable, ID
        // kGain.
        parameters.addParameter(STR16("Gain"), nullptr, 0, 0.25, ParameterInfo::kCanAutomate,
                                kGain);
        // Plain range 0 to 4 with 4 steps and a plain default of 1. The default therefore
        // normalizes to 1 / 4 = 0.25, and a normalized 0.75 means step 3.
        parameters.addParameter(new RangeParameter(STR16("Steps"), kSteps, nullptr, 0., 4., 1., 4,
                                                   ParameterInfo::kCanAutomate));
        // Read-only and without a text conversion of its own. Its text is the bare number, which
        // the tests expect as "0.5000" at 0.5.
        parameters.addParameter(STR16("Meter"), nullptr, 0, 0., ParameterInfo::kIsReadOnly, kMeter);
        // Automatable like Gain; what makes it private is only the delegate's isPrivateParameter,
        // which names this ID.
        parameters.addParameter(STR16("Private"), nullptr, 0, 0.8, ParameterInfo::kCanAutomate,
                                kPrivate);
        // Level spans -30 to +30 dB in 60 one-decibel steps.
        parameters.addParameter(new DecibelParameter(STR16("Level"), kLevel, 30., 60));
        // Trim spans -12 to +12 dB with no steps. Normalized 0.75 is -12 + 0.75 * 24 = +6 dB.
        parameters.addParameter(new DecibelParameter(STR16("Trim"), kTrim, 12., 0));
        // Three strings give a list with two steps: normalized 0 is Sine, 0.5 is Square and 1 is
        // Saw.
        auto* shape = new StringListParameter(STR16("Shape"), kShape);
        shape->appendString(STR16("Sine"));
        shape->appendString(STR16("Square"));
        shape->appendString(STR16("Saw"));
        // Handed to the parameter container in the same way as the RangeParameter and
        // DecibelParameter objects above.
        parameters.addParameter(shape);
        return kResultOk;
    }
};

//------------------------------------------------------------------------
class RecordingHandler : public FObject, public IComponentHandler
{
public:
    // Each host call is logged as one string, so a test can compare the whole sequence, in its
    // order, against a list of expected strings.
    tresult PLUGIN_API beginEdit(ParamID id) override
    {
        calls.push_back("begin " + std::to_string(id));
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        char text[64];
        // Four decimals make values comparable as text; 0.6 becomes "perform 0 0.6000". The ID is
        // cast because %u expects an unsigned int.
        std::snprintf(text, sizeof(text), "perform %u %.4f", static_cast<unsigned>(id), value);
        calls.emplace_back(text);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
        calls.push_back("end " + std::to_string(id));
        return kResultOk;
    }
    // Accepts any restart request and logs nothing, so restarts never show up in the call lists.
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    // Calls in order of arrival. Tests clear the list between phases so that each expectation
    // covers one gesture only.
    std::vector<std::string> calls;

    // queryInterface answers IComponentHandler on top of FObject's interfaces, and reference
    // counting is FObject's.
    OBJ_METHODS(RecordingHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

//------------------------------------------------------------------------
/** The host's context menu: records what the plug-in adds and where it pops up. */
class TestContextMenu : public FObject, public IContextMenu
{
public:
    // A copy of one added item, together with the target the plug-in supplied for running it.
    struct Entry
    {
        Item item;
        // IPtr holds a reference, so the target stays alive for as long as the menu records it,
        // even after the plug-in let go of its own reference.
        IPtr<IContextMenuTarget> target;
        // The item's UTF-16 name as UTF-8, for comparing against literal strings.
        std::string name() const { return toUtf8(item.name); }
    };

    int32 PLUGIN_API getItemCount() override { return static_cast<int32>(entries.size()); }
    // An index outside 0 to count - 1 is refused. Otherwise the item is copied out, and a target
    // handed back through the out-pointer gets an extra reference, which becomes the caller's to
    // release.
    tresult PLUGIN_API getItem(int32 index, Item& item, IContextMenuTarget** target) override
    {
        if (index < 0 || index >= getItemCount())
            return kInvalidArgument;
        item = entries[static_cast<size_t>(index)].item;
        if (target)
        {
            *target = entries[static_cast<size_t>(index)].target;
            if (*target)
                (*target)->addRef();
        }
        return kResultOk;
    }
    // Every item is appended in call order, separators and group markers included. Nothing is
    // merged or checked for duplicates.
    tresult PLUGIN_API addItem(const Item& item, IContextMenuTarget* target) override
    {
        entries.push_back({item, target});
        return kResultOk;
    }
    // Removal is refused, so an item, once added, stays in the record.
    tresult PLUGIN_API removeItem(const Item&, IContextMenuTarget*) override
    {
        return kResultFalse;
    }
    // Only records where the plug-in asked for the menu; nothing is shown and nothing is chosen.
    tresult PLUGIN_API popup(UCoord x, UCoord y) override
    {
        popups.emplace_back(x, y);
        return kResultOk;
    }

    // Flattens the menu into strings: "---" for a separator, "[name" for a group start and "name]"
    // for its end. The flags are compared for equality, so an item with any other flag
    // combination, such as a checked one, shows its plain name. A zoom group thus reads "[UI
    // Zoom", "50%", "100%", "UI Zoom]".
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& entry : entries)
        {
            if (entry.item.flags == Item::kIsSeparator)
                result.emplace_back("---");
            else if (entry.item.flags == Item::kIsGroupStart)
                result.push_back("[" + entry.name());
            else if (entry.item.flags == Item::kIsGroupEnd)
                result.push_back(entry.name() + "]");
            else
                result.push_back(entry.name());
        }
        return result;
    }
    // Returns the first entry of that name that has a target. Entries without a target are passed
    // over, so only an entry the host could run is found; no match gives null.
    const Entry* find(const std::string& name) const
    {
        for (const auto& entry : entries)
            if (entry.name() == name && entry.target)
                return &entry;
        return nullptr;
    }

    // Entries in the order the plug-in added them.
    std::vector<Entry> entries;
    // Popup positions as the plug-in passed them, one per popup call.
    std::vector<std::pair<UCoord, UCoord>> popups;

    OBJ_METHODS(TestContextMenu, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IContextMenu)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

/** A host that offers its own context menu. */
class MenuHostHandler : public RecordingHandler, public IComponentHandler3
{
public:
    // Records which view asked and for which parameter; a null parameter pointer, meaning none was
    // named, is stored as nullopt. Each call builds a fresh menu. owned() takes the creation
    // reference into `menu`, and the extra addRef is the one returned to the caller, so the menu
    // outlives the caller's release and the test can still read it.
    IContextMenu* PLUGIN_API createContextMenu(IPlugView* plugView, const ParamID* paramID) override
    {
        view = plugView;
        askedParameter = paramID ? std::optional<ParamID>(*paramID) : std::nullopt;
        ++menusCreated;
        menu = Steinberg::owned(new TestContextMenu);
        menu->addRef(); // the caller's reference
        return menu;
    }

    IPlugView* view{nullptr};
    std::optional<ParamID> askedParameter;
    int menusCreated{0};
    // Only the most recently created menu; an earlier one goes away once the caller releases it.
    IPtr<TestContextMenu> menu;

    // Adds IComponentHandler3 and hands every other interface ID to RecordingHandler's lookup, so
    // the editor finds both handler interfaces on this one object.
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler3)
    END_DEFINE_INTERFACES(RecordingHandler)
    REFCOUNT_METHODS(RecordingHandler)
};

//------------------------------------------------------------------------
/** The host's window frame: grants every resize and tells the view, as hosts do. */
class TestPlugFrame : public FObject, public IPlugFrame
{
public:
    // The size is recorded before forwarding, so a test sees every request, including refused
    // ones. The answer is the view's own onSize result, mapped to kResultTrue or kResultFalse.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        requests.emplace_back(newSize->getWidth(), newSize->getHeight());
        return view->onSize(newSize) == kResultTrue ? kResultTrue : kResultFalse;
    }

    // Width and height of each resize request, in order.
    std::vector<std::pair<int32, int32>> requests;

    OBJ_METHODS(TestPlugFrame, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

//------------------------------------------------------------------------
/** An off-screen window that keeps every popup so a test can answer it,
    submenu entries included. */
class TestWindow : public OffscreenWindow
{
public:
    // Shows nothing. It keeps the menu alive through the SharedPointer, along with the position,
    // whether the watched frame was still inside event processing, and the result callback, then
    // reports success. The menu's outcome therefore arrives only when a test calls choose.
    bool popupOptionMenu(COptionMenu* menu, const CPoint& where, MenuResultCallback result) override
    {
        shownMenu = menu;
        shownAt = where;
        // Without a frame to watch this is always false.
        shownDuringEvent = frameToWatch && frameToWatch->inEventProcessing();
        pendingResult = std::move(result);
        ++popups;
        return true;
    }
    // Answers the pending popup. Passing a null menu with index -1 stands for dismissal. The
    // callback is moved out and the state cleared before the call, so a callback that pops up
    // another menu leaves that menu's pending state intact. ASSERT_TRUE returns early when no
    // popup is pending.
    void choose(COptionMenu* menu, int32_t index)
    {
        auto result = std::move(pendingResult);
        pendingResult = nullptr;
        shownMenu = nullptr;
        ASSERT_TRUE(result);
        result(menu, index);
    }

    SharedPointer<COptionMenu> shownMenu;
    CPoint shownAt;
    MenuResultCallback pendingResult;
    // Counts popups over the window's whole life; tests compare it with the number of right
    // presses expected to open one.
    int popups{0};
    // Set by a test only; when null, shownDuringEvent is never set true.
    CFrame* frameToWatch{nullptr};
    bool shownDuringEvent{false};
};

// Set by the window maker each time the library creates a window. open() nulls it first, so a
// non-null value proves that this attach made a window.
TestWindow* gLastWindow = nullptr;

// Registered once for the whole test program, so library start and shutdown surround all tests.
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Starts the library with a null instance handle before any editor is created.
        VSTGUI::init(nullptr);
        // Points the library's resource lookup at the directory given at build time, where the
        // .uidesc files the tests load are found.
        FenrowTest::setLibraryResourcePath(FENROW_EDITOR_TEST_RESOURCES);
        // The platform type is ignored: every window the library asks for becomes an off-screen
        // TestWindow. Ownership goes to the library through the returned pointer, and the global
        // keeps only a raw pointer.
        FenrowTest::setLibraryWindowMaker(
            [](PlatformType)
            {
                auto window = makeOwned<TestWindow>();
                gLastWindow = window;
                return PlatformWindowPtr(window);
            });
    }
    // Shuts the library down after the last test.
    void TearDown() override { VSTGUI::exit(); }
};

// Runs during static initialization, before main, which is what lets it register with gtest; gtest
// owns the environment from then on.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

//------------------------------------------------------------------------
/** Opens what the editor keeps for subclasses, as a plug-in's own editor would. */
class TestEditor : public VST3Editor
{
public:
    using VST3Editor::allowedZoomFactors;
    using VST3Editor::canResize;
    using VST3Editor::checkSizeConstraint;
    using VST3Editor::delegate;
    using VST3Editor::findParameter;
    using VST3Editor::onMouseEvent;
    using VST3Editor::VST3Editor;
};

/** A delegate with a context menu of one command item and a parameter of its own. */
class TestDelegate : public VST3EditorDelegate
{
public:
    // Counts and records each request, then builds a menu with one command item, "Hello". The
    // item's action captures this delegate, so the delegate must outlive any menu still waiting
    // for a choice.
    COptionMenu* createContextMenu(const CPoint& pos, VST3Editor* editor) override
    {
        ++menusAsked;
        askedAt = pos;
        askingEditor = editor;
        auto* menu = new COptionMenu();
        auto* item = new CCommandMenuItem(CCommandMenuItem::Desc("Hello"));
        item->setActions([this](CCommandMenuItem*) { ++helloRuns; });
        menu->addEntry(item);
        return menu;
    }
    // Without ownParameter set it reports no parameter; with it set, it reports that ID for any
    // point.
    bool findParameter(const CPoint&, ParamID& paramID, VST3Editor*) override
    {
        if (!ownParameter)
            return false;
        paramID = *ownParameter;
        return true;
    }
    // Only kPrivate counts as private; the tests expect exactly that parameter to be withheld from
    // the host.
    bool isPrivateParameter(const ParamID paramID) override { return paramID == kPrivate; }
    // Records every zoom the editor reports, so a test can check that a repeated factor reports
    // nothing.
    void onZoomChanged(VST3Editor*, double newZoom) override { zoomChanges.push_back(newZoom); }

    int menusAsked{0};
    int helloRuns{0};
    CPoint askedAt;
    VST3Editor* askingEditor{nullptr};
    std::optional<ParamID> ownParameter;
    std::vector<double> zoomChanges;
};

// One string per item: "---" for a separator, otherwise its title, in menu order, which is enough
// to compare menus against literal lists.
std::vector<std::string> titles(const COptionMenu* menu)
{
    std::vector<std::string> result;
    for (const auto& item : menu->getItemList())
        result.push_back(item->isSeparator() ? "---" : item->getTitle().getString());
    return result;
}

//------------------------------------------------------------------------
class EditorTest : public ::testing::Test
{
protected:
    // The controller is initialized with no host context. The handler is installed before the
    // editor exists, and the plug frame is set before any attach, so every resize request is
    // recorded. `editor` and `view` are the same object, one seen as the GUI class and the other
    // as the host interface.
    void SetUp() override
    {
        controller = Steinberg::owned(new TestController);
        // An ASSERT in SetUp stops the test before the editor is built on an uninitialized
        // controller.
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        useHandler(Steinberg::owned(new RecordingHandler));
        editor = new TestEditor(controller, "view", "editortest.uidesc");
        view = editor;
        plugFrame = Steinberg::owned(new TestPlugFrame);
        view->setFrame(plugFrame);
    }

    // Closes the editor only if it is open, unhooks the plug frame, then drops the creation
    // reference. The handler is removed before the controller terminates.
    void TearDown() override
    {
        if (editor->getFrame())
            view->removed();
        view->setFrame(nullptr);
        // Drops the creation reference taken by new in SetUp; the reference-count test shows that
        // forget and release share the same count.
        editor->forget();
        controller->setComponentHandler(nullptr);
        controller->terminate();
        gLastWindow = nullptr;
    }

    // Keeps the handler alive in the fixture and gives it to the controller; the editor reaches
    // the host only through the controller's handler.
    void useHandler(IPtr<RecordingHandler> newHandler)
    {
        handler = newHandler;
        controller->setComponentHandler(handler);
    }

    // Attaches with a null parent. The window maker builds an off-screen window and takes no
    // parent, so the attach can succeed. The assertions stop a test at the first step that fails.
    void open()
    {
        gLastWindow = nullptr;
        ASSERT_EQ(view->attached(nullptr, kNativePlatformType), kResultTrue);
        ASSERT_NE(editor->getFrame(), nullptr);
        ASSERT_NE(gLastWindow, nullptr);
        window = gLastWindow;
    }

    // The frame's first child is the template's root container; any other view type yields null
    // here.
    CViewContainer* root() const { return editor->getFrame()->getView(0)->asViewContainer(); }
    // dynamic_cast gives null when the view at that index is not a T, so a template whose order
    // changed shows up as a failed null check rather than a wrong cast.
    template <typename T> T* child(uint32_t index) const
    {
        return dynamic_cast<T*>(root()->getView(index));
    }
    // The indices follow the children's order in the "view" template: knobs for Gain, Steps and
    // Private, a knob with an unbound tag, the meter label and a second Gain knob.
    CKnobBase* gainKnob() const { return child<CKnobBase>(0); }
    CKnobBase* stepsKnob() const { return child<CKnobBase>(1); }
    CKnobBase* privateKnob() const { return child<CKnobBase>(2); }
    CKnobBase* unboundKnob() const { return child<CKnobBase>(3); }
    CTextLabel* meterLabel() const { return child<CTextLabel>(4); }
    CKnobBase* secondGainKnob() const { return child<CKnobBase>(5); }

    /** a press in window pixels; answers whether the frame consumed it */
    bool press(const CPoint& where, MouseEventButtonState buttons,
               Modifiers modifiers = Modifiers())
    {
        // Presses only; no release follows, so a test that needs a full click has to send the up
        // event itself.
        MouseDownEvent event(where, buttons);
        event.modifiers = modifiers;
        // The result is whether the frame consumed the event; the menu tests use it to tell
        // whether the editor took the press.
        return window->sendEvent(event);
    }

    // The controller's own text for the parameter's current value. Tests compare what a label or
    // display shows against it.
    std::string paramText(ParamID id)
    {
        String128 text{};
        controller->getParamStringByValue(id, controller->getParamNormalized(id), text);
        return toUtf8(text);
    }

    IPtr<TestController> controller;
    IPtr<RecordingHandler> handler;
    IPtr<TestPlugFrame> plugFrame;
    // A raw pointer whose reference comes from new in SetUp and is dropped by forget in TearDown.
    TestEditor* editor{nullptr};
    IPlugView* view{nullptr};
    // Owned by the library; valid from open until the editor is removed.
    TestWindow* window{nullptr};
};

//------------------------------------------------------------------------
TEST_F(EditorTest, SizeComesFromTheTemplateAndFollowsTheZoomBeforeOpening)
{
    // The size comes from the 200 by 100 template; no window has to exist.
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 200);
    EXPECT_EQ(size.getHeight(), 100);

    // Before opening, zoom only scales the reported size: 200 * 0.75 = 150 and 100 * 0.75 = 75.
    editor->setZoomFactor(0.75);
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), 0.75);
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 150);
    EXPECT_EQ(size.getHeight(), 75);
    EXPECT_TRUE(plugFrame->requests.empty()); // no window yet, nothing to resize

    // The library leaves resizing open; a fixed template pulls any size to the zoomed one.
    EXPECT_EQ(editor->canResize(), kResultTrue);
    // Any requested size, here 500 by 20, is replaced by the zoomed template size of 150 by 75.
    ViewRect wanted(0, 0, 500, 20);
    EXPECT_EQ(editor->checkSizeConstraint(&wanted), kResultTrue);
    EXPECT_EQ(wanted.getWidth(), 150);
    EXPECT_EQ(wanted.getHeight(), 75);

    // Invalid factors, and factors making a window no screen could show, are ignored.
    for (const double bad : {0., -1., std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 1e300})
        editor->setZoomFactor(bad);
    // None of the bad factors replaced the last good one.
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), 0.75);
    FUnknownPtr<IPlugViewContentScaleSupport> scale(view);
    // Both an enormous and a NaN content scale are refused, and the reported width stays at 150.
    EXPECT_NE(scale->setContentScaleFactor(1e30f), kResultOk);
    EXPECT_NE(scale->setContentScaleFactor(std::numeric_limits<float>::quiet_NaN()), kResultOk);
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 150);
}

TEST_F(EditorTest, AMissingDescriptionOrTemplateOpensNothing)
{
    // First a description file that cannot be found, then a template the file does not contain.
    for (const auto& [file, templateName] :
         {std::pair<const char*, const char*>{"missing.uidesc", "view"},
          std::pair<const char*, const char*>{"editortest.uidesc", "nosuchtemplate"}})
    {
        auto* broken = new TestEditor(controller, templateName, file);
        IPlugView* brokenView = broken;
        ViewRect size;
        brokenView->getSize(&size);
        // With no template, the size is 0 wide.
        EXPECT_EQ(size.getWidth(), 0);
        EXPECT_EQ(brokenView->attached(nullptr, kNativePlatformType), kResultFalse);
        EXPECT_EQ(broken->getFrame(), nullptr);
        // Removing an editor that was never attached may fail quietly, but it must not report an
        // internal error.
        EXPECT_NE(brokenView->removed(), kInternalError);
        // Releases the creation reference, which also destroys the editor.
        brokenView->release();
    }
    // Another template of the same description opens at its own size.
    auto* other = new TestEditor(controller, "other", "editortest.uidesc");
    IPlugView* otherView = other;
    ViewRect size;
    otherView->getSize(&size);
    EXPECT_EQ(size.getWidth(), 100);
    EXPECT_EQ(otherView->attached(nullptr, kNativePlatformType), kResultTrue);
    otherView->removed();
    otherView->release();
}

TEST_F(EditorTest, AControllerThatIsADelegateBecomesTheDelegate)
{
    // A controller that is also a delegate; the editor is expected to pick it up when it is
    // constructed.
    class DelegatingController : public TestController, public VST3EditorDelegate
    {
    };
    auto delegating = Steinberg::owned(new DelegatingController);
    ASSERT_EQ(delegating->initialize(nullptr), kResultOk);
    auto* withDelegate = new TestEditor(delegating, "view", "editortest.uidesc");
    // The cast adjusts the pointer to the delegate base of the multiply inherited object, which is
    // the pointer the editor stores.
    EXPECT_EQ(withDelegate->delegate, static_cast<IVST3EditorDelegate*>(delegating.get()));
    EXPECT_EQ(withDelegate->getDelegate(), withDelegate->delegate);
    withDelegate->forget();
    delegating->terminate();

    // A plain controller is none; setDelegate installs one without taking a reference.
    EXPECT_EQ(editor->delegate, nullptr);
    // Lives on the stack and gets no reference from the editor, so it must be cleared again before
    // it goes out of scope.
    TestDelegate own;
    editor->setDelegate(&own);
    EXPECT_EQ(editor->getDelegate(), &own);
    editor->setDelegate(nullptr);
}

TEST_F(EditorTest, AcceptsOnlyThePlatformsOwnParentType)
{
    // Only the native window type is accepted; a null type or the foreign type is not.
    EXPECT_EQ(view->isPlatformTypeSupported(kNativePlatformType), kResultTrue);
    EXPECT_NE(view->isPlatformTypeSupported(kForeignPlatformType), kResultTrue);
    EXPECT_NE(view->isPlatformTypeSupported(nullptr), kResultTrue);
    // A refused attach leaves no frame behind.
    EXPECT_NE(view->attached(nullptr, kForeignPlatformType), kResultTrue);
    EXPECT_EQ(editor->getFrame(), nullptr);
}

TEST_F(EditorTest, ExposesParameterFinderAndContentScaleSupport)
{
    // Both interfaces are found on the view itself.
    FUnknownPtr<IParameterFinder> finder(view);
    FUnknownPtr<IPlugViewContentScaleSupport> scale(view);
    // Querying back from the finder gives the same IPlugView pointer, so both interfaces lie on
    // one object.
    FUnknownPtr<IPlugView> plugView(finder);
    EXPECT_TRUE(finder);
    EXPECT_TRUE(scale);
    EXPECT_EQ(plugView.getInterface(), view);
}

TEST_F(EditorTest, GuiReferencesAndHostReferencesShareOneCount)
{
    // addRef and remember raise the same counter by one each, and the paired release and forget
    // bring it back.
    const auto before = editor->getRefCount();
    editor->remember();
    EXPECT_EQ(editor->getRefCount(), before + 1);
    view->addRef();
    EXPECT_EQ(editor->getRefCount(), before + 2);
    editor->forget();
    view->release();
    EXPECT_EQ(editor->getRefCount(), before);
    {
        // A SharedPointer through the command-target base also counts on the shared counter, and
        // only while it is in scope.
        SharedPointer<ICommandMenuItemTarget> asTarget(editor);
        EXPECT_EQ(editor->getRefCount(), before + 1);
    }
    EXPECT_EQ(editor->getRefCount(), before);
}

TEST_F(EditorTest, KnobModeIsTheOneTheHostChose)
{
    // Each host knob mode maps onto the library mode of the same meaning.
    struct Case
    {
        KnobMode host;
        int32_t expected;
    };
    for (const auto& c : {Case{Steinberg::Vst::kLinearMode, VSTGUI::kLinearMode},
                          Case{Steinberg::Vst::kRelativCircularMode, VSTGUI::kRelativCircularMode},
                          Case{Steinberg::Vst::kCircularMode, VSTGUI::kCircularMode}})
    {
        controller->setKnobMode(c.host);
        EXPECT_EQ(editor->getKnobMode(), c.expected);
    }
    // After opening, a change of mode also reaches the frame.
    open();
    controller->setKnobMode(Steinberg::Vst::kLinearMode);
    EXPECT_EQ(editor->getFrame()->getKnobMode(), VSTGUI::kLinearMode);
    // Leaves the controller in circular mode for the rest of the test.
    controller->setKnobMode(Steinberg::Vst::kCircularMode);
}

//------------------------------------------------------------------------
TEST_F(EditorTest, OpeningBuildsTheTemplateAndBindsControlsToParameters)
{
    open();
    ASSERT_NE(root(), nullptr);
    // The "view" template holds exactly six children, which the accessors index.
    ASSERT_EQ(root()->getNbViews(), 6u);
    ASSERT_NE(gainKnob(), nullptr);
    ASSERT_NE(meterLabel(), nullptr);

    // Values and defaults come from the parameters.
    EXPECT_FLOAT_EQ(gainKnob()->getValueNormalized(), 0.25f);
    EXPECT_FLOAT_EQ(gainKnob()->getDefaultValue(), 0.25f);
    // The second Gain knob carries the same tag and shows the same value.
    EXPECT_FLOAT_EQ(secondGainKnob()->getValueNormalized(), 0.25f);
    EXPECT_FLOAT_EQ(privateKnob()->getDefaultValue(), 0.8f);
    // A stepped parameter shows its plain steps.
    EXPECT_FLOAT_EQ(stepsKnob()->getMin(), 0.f);
    EXPECT_FLOAT_EQ(stepsKnob()->getMax(), 4.f);
    EXPECT_FLOAT_EQ(stepsKnob()->getValue(), 1.f);
    EXPECT_FLOAT_EQ(stepsKnob()->getDefaultValue(), 1.f);
    // A read-only parameter's control takes no mouse; a label shows the parameter's text.
    EXPECT_FALSE(meterLabel()->getMouseEnabled());
    EXPECT_EQ(meterLabel()->getText().getString(), paramText(kMeter));
    EXPECT_TRUE(gainKnob()->getMouseEnabled());
    // Every tagged control reports to the editor.
    EXPECT_EQ(unboundKnob()->getListener(), static_cast<IControlListener*>(editor));
    // Opening and binding send nothing to the host.
    EXPECT_TRUE(handler->calls.empty());
}

TEST_F(EditorTest, ParameterChangesReachTheControlsAndRedrawThem)
{
    open();
    // Rendering once clears the dirty list, so any dirty rect afterwards comes from the parameter
    // change.
    window->renderAll();
    ASSERT_TRUE(window->getDirtyRects().empty());

    // A controller-side change reaches both Gain knobs and asks for a redraw.
    controller->setParamNormalized(kGain, 0.7);
    EXPECT_FLOAT_EQ(gainKnob()->getValueNormalized(), 0.7f);
    EXPECT_FLOAT_EQ(secondGainKnob()->getValueNormalized(), 0.7f);
    EXPECT_FALSE(window->getDirtyRects().empty());

    // Normalized 0.75 on the 4-step parameter shows as plain step 3.
    controller->setParamNormalized(kSteps, 0.75);
    EXPECT_FLOAT_EQ(stepsKnob()->getValue(), 3.f);

    controller->setParamNormalized(kMeter, 0.5);
    EXPECT_EQ(meterLabel()->getText().getString(), paramText(kMeter));
    EXPECT_EQ(meterLabel()->getText().getString(), "0.5000");

    // Nothing of this goes back to the host.
    EXPECT_TRUE(handler->calls.empty());
}

TEST_F(EditorTest, ControlGesturesBecomeEditsOfTheBoundParameter)
{
    open();
    auto* knob = gainKnob();
    // A full gesture: begin, two changes and end reach the host in exactly that order, each change
    // as its normalized value.
    knob->beginEdit();
    knob->setValueNormalized(0.6f);
    knob->valueChanged();
    knob->setValueNormalized(0.65f);
    knob->valueChanged();
    knob->endEdit();
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"begin 0", "perform 0 0.6000",
                                                        "perform 0 0.6500", "end 0"}));
    EXPECT_NEAR(controller->getParamNormalized(kGain), 0.65, 1e-6);
    // The controller's new value flows back to the other knob with the same tag.
    EXPECT_FLOAT_EQ(secondGainKnob()->getValueNormalized(), 0.65f); // its twin follows

    handler->calls.clear();
    auto* steps = stepsKnob();
    // The knob is set in plain steps; 3 of 4 reaches the host as 3 / 4 = 0.75.
    steps->beginEdit();
    steps->setValue(3.f);
    steps->valueChanged();
    steps->endEdit();
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"begin 1", "perform 1 0.7500", "end 1"}));

    // A value set outside a gesture, and a tag without a parameter, edit nothing.
    handler->calls.clear();
    // valueChanged without beginEdit sends no edit, and the parameter keeps 0.65.
    knob->setValueNormalized(0.1f);
    knob->valueChanged();
    // A tag without a parameter sends nothing, not even begin and end.
    auto* unbound = unboundKnob();
    unbound->beginEdit();
    unbound->setValueNormalized(0.9f);
    unbound->valueChanged();
    unbound->endEdit();
    EXPECT_TRUE(handler->calls.empty());
    EXPECT_NEAR(controller->getParamNormalized(kGain), 0.65, 1e-6);
}

TEST_F(EditorTest, MouseDragOnAKnobEditsItsParameter)
{
    // Linear mode makes a vertical drag change the value. Dragging up from y 30 to y 10 raises it.
    controller->setKnobMode(Steinberg::Vst::kLinearMode);
    open();
    MouseDownEvent down(CPoint(30, 30), MouseButton::Left);
    window->sendEvent(down);
    MouseMoveEvent move(CPoint(30, 10), MouseButton::Left);
    window->sendEvent(move);
    MouseUpEvent up(CPoint(30, 10), MouseButton::Left);
    window->sendEvent(up);
    // Sets the mode back before the checks; the calls were already recorded.
    controller->setKnobMode(Steinberg::Vst::kCircularMode);

    // The number of perform calls depends on the drag steps, so only the first and last entries
    // are fixed.
    ASSERT_GE(handler->calls.size(), 3u);
    EXPECT_EQ(handler->calls.front(), "begin 0");
    EXPECT_EQ(handler->calls.back(), "end 0");
    // rfind with position 0 only matches at the start, so this checks the prefix.
    EXPECT_EQ(handler->calls[1].rfind("perform 0 ", 0), 0u);
    EXPECT_GT(controller->getParamNormalized(kGain), 0.25);
    EXPECT_FLOAT_EQ(secondGainKnob()->getValueNormalized(),
                    static_cast<float>(controller->getParamNormalized(kGain)));
}

TEST_F(EditorTest, ExchangingTheTemplateRebuildsTheViewsAtTheirSize)
{
    // An unknown template leaves the editor as it was.
    EXPECT_FALSE(editor->exchangeView("nosuchtemplate"));
    editor->setZoomFactor(0.5);
    open();
    plugFrame->requests.clear();
    // The "other" template is 100 by 50 in template pixels; at zoom 0.5 the host is asked for 50
    // by 25.
    EXPECT_TRUE(editor->exchangeView("other"));
    // The "other" template has no children.
    EXPECT_EQ(root()->getNbViews(), 0u);
    EXPECT_EQ(plugFrame->requests, (std::vector<std::pair<int32, int32>>{{50, 25}}));
    EXPECT_DOUBLE_EQ(editor->getFrame()->getViewSize().getWidth(), 50.);
    // The old controls are no longer bound.
    controller->setParamNormalized(kGain, 0.9);
    EXPECT_TRUE(editor->exchangeView("view"));
    EXPECT_EQ(root()->getNbViews(), 6u);
    EXPECT_FLOAT_EQ(gainKnob()->getValueNormalized(), 0.9f);
    ViewRect size;
    view->getSize(&size);
    // Back on the 200-wide template at zoom 0.5, the reported width is 100.
    EXPECT_EQ(size.getWidth(), 100);
}

TEST_F(EditorTest, ClosingUnbindsTheControls)
{
    open();
    // The shared pointer keeps the knob alive after the editor drops its views, so its value can
    // still be read.
    SharedPointer<CKnobBase> knob(gainKnob());
    view->removed();
    EXPECT_EQ(editor->getFrame(), nullptr);
    controller->setParamNormalized(kGain, 0.9);
    // Once the editor is closed, the parameter change no longer reaches the knob.
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.25f);
    // Opening again binds afresh.
    open();
    EXPECT_FLOAT_EQ(gainKnob()->getValueNormalized(), 0.9f);
}

//------------------------------------------------------------------------
TEST_F(EditorTest, ZoomScalesTheFrameAndAsksTheHostToResize)
{
    // A zoom set before opening is applied to the frame when it is created: 200 * 0.75 = 150 and
    // 100 * 0.75 = 75.
    editor->setZoomFactor(0.75);
    open();
    EXPECT_DOUBLE_EQ(editor->getFrame()->getZoom(), 0.75);
    EXPECT_DOUBLE_EQ(editor->getFrame()->getViewSize().getWidth(), 150.);
    EXPECT_DOUBLE_EQ(editor->getFrame()->getViewSize().getHeight(), 75.);
    plugFrame->requests.clear();

    TestDelegate zoomListener;
    editor->setDelegate(&zoomListener);
    // A new factor with a window open asks the host for 200 * 1.25 = 250 by 100 * 1.25 = 125 and
    // tells the delegate once.
    editor->setZoomFactor(1.25);
    EXPECT_EQ(plugFrame->requests, (std::vector<std::pair<int32, int32>>{{250, 125}}));
    EXPECT_DOUBLE_EQ(editor->getFrame()->getZoom(), 1.25);
    EXPECT_DOUBLE_EQ(editor->getFrame()->getViewSize().getWidth(), 250.);
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 250);
    EXPECT_EQ(size.getHeight(), 125);
    EXPECT_EQ(zoomListener.zoomChanges, (std::vector<double>{1.25}));

    // The same factor again changes nothing.
    editor->setZoomFactor(1.25);
    EXPECT_EQ(plugFrame->requests.size(), 1u);

    // A size other than the zoomed template is refused; the zoomed one is taken.
    ViewRect other(0, 0, 300, 300);
    EXPECT_NE(view->onSize(&other), kResultTrue);
    ViewRect same(0, 0, 250, 125);
    EXPECT_EQ(view->onSize(&same), kResultTrue);
    editor->setDelegate(nullptr);
}

TEST_F(EditorTest, ContentScaleMultipliesTheZoom)
{
    // Content scale and zoom multiply: 0.75 * 2 = 1.5, so 200 by 100 becomes 300 by 150, before
    // and after opening.
    FUnknownPtr<IPlugViewContentScaleSupport> scale(view);
    ASSERT_TRUE(scale);
    editor->setZoomFactor(0.75);
    EXPECT_EQ(scale->setContentScaleFactor(2.f), kResultOk);
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 300);
    EXPECT_EQ(size.getHeight(), 150);

    open();
    EXPECT_DOUBLE_EQ(editor->getFrame()->getZoom(), 1.5);
    EXPECT_DOUBLE_EQ(editor->getFrame()->getViewSize().getWidth(), 300.);
    plugFrame->requests.clear();

    // Dropping the scale to 1 leaves the zoom at 0.75, so the host is asked for 150 by 75.
    EXPECT_EQ(scale->setContentScaleFactor(1.f), kResultOk);
    EXPECT_EQ(plugFrame->requests, (std::vector<std::pair<int32, int32>>{{150, 75}}));
    EXPECT_DOUBLE_EQ(editor->getFrame()->getZoom(), 0.75);
    EXPECT_EQ(scale->setContentScaleFactor(2.f), kResultOk);
    EXPECT_EQ(plugFrame->requests.back(), (std::pair<int32, int32>{300, 150}));
    // A zero scale is refused.
    EXPECT_NE(scale->setContentScaleFactor(0.f), kResultOk);
}

//------------------------------------------------------------------------
TEST_F(EditorTest, RightPressPopsUpTheDelegatesMenuWithTheZoomSubmenu)
{
    // The delegate adds "Hello"; the editor adds a separator and the zoom submenu built from the
    // allowed factors.
    TestDelegate delegate;
    editor->setDelegate(&delegate);
    editor->setAllowedZoomFactors({0.5, 0.75, 1.0});
    editor->setZoomFactor(0.75);
    open();

    EXPECT_TRUE(press(CPoint(30, 30), MouseButton::Right));
    EXPECT_EQ(delegate.menusAsked, 1);
    EXPECT_EQ(delegate.askingEditor, editor);
    ASSERT_EQ(window->popups, 1);
    const COptionMenu* menu = window->shownMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Hello", "---", "UI Zoom"}));
    auto* zoomMenu = menu->getEntry(2)->getSubmenu();
    ASSERT_NE(zoomMenu, nullptr);
    EXPECT_EQ(titles(zoomMenu), (std::vector<std::string>{"50%", "75%", "100%"}));
    for (int32_t i = 0; i < 3; ++i)
    {
        // Every zoom item's tag is its index in the factors, it belongs to the "Zoom" category,
        // and it targets the editor. Only the current 0.75, at index 1, is checked.
        auto* item = zoomMenu->getEntry(i).cast<CCommandMenuItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), i);
        EXPECT_TRUE(item->isCommandCategory("Zoom"));
        EXPECT_EQ(item->getItemTarget(), static_cast<ICommandMenuItemTarget*>(editor));
        EXPECT_EQ(item->isChecked(), i == 1);
    }

    // Choosing the delegate's item runs its action.
    SharedPointer<COptionMenu> chosenFrom = window->shownMenu;
    window->choose(window->shownMenu, 0);
    EXPECT_EQ(delegate.helloRuns, 1);
    // The menu records which item was chosen and from which menu; here that is index 0 of the top
    // menu itself.
    int32_t chosenIndex = -1;
    EXPECT_EQ(chosenFrom->getLastResult(), 0);
    EXPECT_EQ(chosenFrom->getLastItemMenu(chosenIndex), chosenFrom);
    EXPECT_EQ(chosenIndex, 0);
    chosenFrom = nullptr;

    // Choosing a zoom entry zooms.
    plugFrame->requests.clear();
    EXPECT_TRUE(press(CPoint(30, 30), MouseButton::Right));
    ASSERT_EQ(window->popups, 2);
    // Entry 2 of the zoom submenu is 1.0, so the host is asked for 200 by 100.
    window->choose(window->shownMenu->getEntry(2)->getSubmenu(), 2);
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), 1.0);
    EXPECT_EQ(plugFrame->requests, (std::vector<std::pair<int32, int32>>{{200, 100}}));
    EXPECT_EQ(delegate.helloRuns, 1);

    // Dismissing the menu runs nothing.
    EXPECT_TRUE(press(CPoint(30, 30), MouseButton::Right));
    // Dismissing changes neither the delegate's count nor the zoom.
    window->choose(nullptr, -1);
    EXPECT_EQ(delegate.helloRuns, 1);
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), 1.0);
    editor->setDelegate(nullptr);
}

TEST_F(EditorTest, MenuContentsDependOnDelegateAndZoomFactors)
{
    TestDelegate delegate;
    open();

    // Neither a delegate nor zoom factors: no menu, and the press goes on to the views.
    EXPECT_FALSE(press(kOnBackground, MouseButton::Right));
    EXPECT_EQ(window->popups, 0);

    editor->setDelegate(&delegate);
    EXPECT_TRUE(press(kOnBackground, MouseButton::Right));
    ASSERT_EQ(window->popups, 1);
    EXPECT_EQ(titles(window->shownMenu), (std::vector<std::string>{"Hello"}));
    window->choose(nullptr, -1);

    editor->setDelegate(nullptr);
    // NaN, 1e300 and -1 get no entry. The entries kept carry their index in this list as tag, so
    // 2.0 has tag 4.
    editor->setAllowedZoomFactors({1.0, std::numeric_limits<double>::quiet_NaN(), 1e300, -1., 2.0});
    EXPECT_TRUE(press(kOnBackground, MouseButton::Right));
    ASSERT_EQ(window->popups, 2);
    EXPECT_EQ(titles(window->shownMenu), (std::vector<std::string>{"UI Zoom"}));
    // Unusable factors get no entry; the others keep their index as tag.
    auto* zoomMenu = window->shownMenu->getEntry(0)->getSubmenu();
    EXPECT_EQ(titles(zoomMenu), (std::vector<std::string>{"100%", "200%"}));
    EXPECT_EQ(zoomMenu->getEntry(1)->getTag(), 4);
    // Picking entry 1 runs the item with tag 4, whose factor in the allowed list is 2.0.
    window->choose(zoomMenu, 1);
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), 2.0);
}

TEST_F(EditorTest, OnlyARightPressAloneOpensTheMenu)
{
    TestDelegate delegate;
    editor->setDelegate(&delegate);
    editor->setAllowedZoomFactors({1.0});
    open();

    // None of these opens the menu: a press of right and left together, a left or a middle press,
    // a right release, a move with right held, or a wheel turn.
    MouseEventButtonState rightAndLeft(MouseButton::Right);
    rightAndLeft.add(MouseButton::Left);
    press(kOnBackground, rightAndLeft);
    press(kOnBackground, MouseButton::Left);
    press(kOnBackground, MouseButton::Middle);
    MouseUpEvent release(kOnBackground, MouseButton::Right);
    window->sendEvent(release);
    MouseMoveEvent move(kOnBackground, MouseButton::Right);
    window->sendEvent(move);
    MouseWheelEvent wheel;
    wheel.mousePosition = kOnBackground;
    wheel.deltaY = 1.;
    window->sendEvent(wheel);
    EXPECT_EQ(delegate.menusAsked, 0);
    EXPECT_EQ(window->popups, 0);

    // Modifier keys are not buttons: a right press with Shift still opens it.
    Modifiers shift;
    shift.add(ModifierKey::Shift);
    EXPECT_TRUE(press(kOnBackground, MouseButton::Right, shift));
    EXPECT_EQ(delegate.menusAsked, 1);
    EXPECT_EQ(window->popups, 1);
    window->choose(nullptr, -1);
    editor->setDelegate(nullptr);
}

TEST_F(EditorTest, MenuIsShownOnlyAfterTheEventWasHandled)
{
    TestDelegate delegate;
    editor->setDelegate(&delegate);
    open();
    // Has the window note whether the frame was still inside event processing when the popup
    // arrived.
    window->frameToWatch = editor->getFrame();
    EXPECT_TRUE(press(kOnBackground, MouseButton::Right));
    ASSERT_EQ(window->popups, 1);
    // The menu arrives only after the press was handled, not from within it.
    EXPECT_FALSE(window->shownDuringEvent);
    window->choose(nullptr, -1);
    editor->setDelegate(nullptr);
}

/** An editor that, like a plug-in's own, offers the zoom steps as plain items: it
    swaps in a delegate and hides the allowed factors while the base handles a press. */
class ZoomItemsEditor : public TestEditor
{
public:
    using TestEditor::TestEditor;

    // Copies the factors, installs a stack-local delegate that lists them as plain items, and
    // empties the list so the base adds no submenu. It restores both after the call. The items
    // target the editor with tag = index in the factors, so a later choice needs the restored list
    // to map tag 3 back to 1.25.
    void onMouseEvent(MouseEvent& event, CFrame* frame) override
    {
        struct ZoomEntries : VST3EditorDelegate
        {
            const std::vector<double>* factors{nullptr};
            COptionMenu* createContextMenu(const CPoint&, VST3Editor* editor) override
            {
                auto* menu = new COptionMenu();
                int32_t tag = 0;
                for (const auto factor : *factors)
                {
                    CCommandMenuItem::Desc desc;
                    // The factor times 100 is truncated to a whole number, so 0.75 becomes "75"
                    // and 1.25 becomes "125".
                    desc.title = std::to_string(static_cast<int>(factor * 100.));
                    desc.commandCategory = "Zoom";
                    desc.commandName = desc.title;
                    desc.target = editor;
                    desc.tag = tag++;
                    menu->addEntry(new CCommandMenuItem(desc), -1);
                }
                return menu;
            }
        };
        // A copy, because the member is cleared next and the items' tags have to index the full
        // list.
        const auto factors = allowedZoomFactors;
        ZoomEntries entries;
        entries.factors = &factors;
        auto* saved = delegate;
        delegate = &entries;
        allowedZoomFactors.clear();
        // The base is assumed to only build the menu here and to show it after the event, as the
        // test before this one checks; the choice therefore runs once both members are restored.
        VST3Editor::onMouseEvent(event, frame);
        delegate = saved;
        allowedZoomFactors = factors;
    }
};

TEST_F(EditorTest, ZoomCommandsWorkAfterTheHandlerRestoredItsState)
{
    // Unhooks and releases the fixture's editor, then puts a ZoomItemsEditor in its place, so
    // TearDown works on the new one.
    view->setFrame(nullptr);
    editor->forget();
    editor = new ZoomItemsEditor(controller, "view", "editortest.uidesc");
    view = editor;
    view->setFrame(plugFrame);
    editor->setAllowedZoomFactors({0.5, 0.75, 1.0, 1.25});
    editor->setZoomFactor(0.75);
    open();

    EXPECT_TRUE(press(kOnBackground, MouseButton::Right));
    ASSERT_EQ(window->popups, 1);
    // The delegate's entries only: no submenu while the factors were hidden.
    EXPECT_EQ(titles(window->shownMenu), (std::vector<std::string>{"50", "75", "100", "125"}));
    // The temporary delegate is gone and the four factors are back by the time the menu is
    // answered.
    EXPECT_EQ(editor->delegate, nullptr);
    EXPECT_EQ(editor->allowedZoomFactors.size(), 4u);
    plugFrame->requests.clear();
    // Index 3 runs the item with tag 3, which maps to 1.25, so the host is asked for 250 by 125.
    window->choose(window->shownMenu, 3);
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), 1.25);
    EXPECT_EQ(plugFrame->requests, (std::vector<std::pair<int32, int32>>{{250, 125}}));
}

//------------------------------------------------------------------------
TEST_F(EditorTest, HostMenuReceivesTheItemsAndTheParameterUnderTheMouse)
{
    // Installed before opening, so the editor finds a host that builds its own menu.
    auto host = Steinberg::owned(new MenuHostHandler);
    useHandler(host);
    TestDelegate delegate;
    editor->setDelegate(&delegate);
    editor->setAllowedZoomFactors({0.5, 1.0});
    editor->setZoomFactor(0.5);
    open();

    // Window pixels at zoom 0.5: the gain knob sits at half its template position.
    const CPoint onGain(kOnGainKnob.x * 0.5, kOnGainKnob.y * 0.5);
    EXPECT_TRUE(press(onGain, MouseButton::Right));
    EXPECT_EQ(host->menusCreated, 1);
    EXPECT_EQ(host->view, view);
    // The control under the press is reported as the parameter.
    EXPECT_EQ(host->askedParameter, std::optional<ParamID>(kGain));
    ASSERT_TRUE(host->menu);
    // The editor's menu reaches the host item by item, with the zoom submenu as a group between
    // its start and end markers.
    EXPECT_EQ(host->menu->names(),
              (std::vector<std::string>{"Hello", "---", "[UI Zoom", "50%", "100%", "UI Zoom]"}));
    const auto* half = host->menu->find("50%");
    ASSERT_NE(half, nullptr);
    // Only the current factor, 0.5, carries the checked flag.
    EXPECT_EQ(half->item.flags & IContextMenuItem::kIsChecked, IContextMenuItem::kIsChecked);
    EXPECT_EQ(host->menu->find("100%")->item.flags & IContextMenuItem::kIsChecked, 0);
    // Shown by the host, at the press, after the event; never by the editor itself.
    ASSERT_EQ(host->menu->popups.size(), 1u);
    // The host is asked to pop up at the press position in window pixels, (10, 10).
    EXPECT_EQ(host->menu->popups[0], (std::pair<UCoord, UCoord>{10, 10}));
    EXPECT_EQ(window->popups, 0);

    // The host runs our items through their targets.
    host->menu->find("Hello")->target->executeMenuItem(host->menu->find("Hello")->item.tag);
    EXPECT_EQ(delegate.helloRuns, 1);
    host->menu->find("100%")->target->executeMenuItem(host->menu->find("100%")->item.tag);
    EXPECT_DOUBLE_EQ(editor->getZoomFactor(), 1.0);
    editor->setDelegate(nullptr);
}

TEST_F(EditorTest, HostMenuParameterLookupHonoursTheDelegate)
{
    auto host = Steinberg::owned(new MenuHostHandler);
    useHandler(host);
    TestDelegate delegate;
    editor->setDelegate(&delegate);
    open();

    struct Case
    {
        CPoint where;
        std::optional<ParamID> ownParameter;
        std::optional<ParamID> expected;
    };
    // Each case sets the delegate's own lookup and says what the host should be told. A control
    // under the mouse wins over the delegate, and a private parameter is never named, whichever
    // way it was found.
    const Case cases[] = {
        {kOnStepsKnob, std::nullopt, kSteps},
        {kOnPrivateKnob, std::nullopt, std::nullopt}, // private: not told to the host
        {kOnBackground, std::nullopt, std::nullopt},
        {kOnBackground, ParamID{kGain}, kGain}, // the delegate's own lookup
        {kOnBackground, ParamID{kPrivate}, std::nullopt},
        {kOnStepsKnob, ParamID{kGain}, kSteps}, // controls first
    };
    for (const auto& c : cases)
    {
        delegate.ownParameter = c.ownParameter;
        EXPECT_TRUE(press(c.where, MouseButton::Right));
        EXPECT_EQ(host->askedParameter, c.expected) << c.where.x << "," << c.where.y;
    }
    // Every right press created a host menu, including those for which no parameter was named.
    EXPECT_EQ(host->menusCreated, 6);

    // The same lookup through IParameterFinder.
    ParamID found = 99;
    EXPECT_EQ(editor->findParameter(20, 20, found), kResultTrue);
    EXPECT_EQ(found, kGain);
    delegate.ownParameter.reset();
    // Even with the Private knob under the point, the lookup fails, because its parameter is
    // private.
    EXPECT_EQ(editor->findParameter(120, 20, found), kResultFalse);
    editor->setDelegate(nullptr);
}

TEST_F(EditorTest, HostWithoutAMenuLeavesTheEditorToPopUpItsOwn)
{
    // An IComponentHandler3 that offers no menu.
    class NoMenuHost : public MenuHostHandler
    {
    public:
        // Counts the request but offers no menu, so the editor has to fall back to its own popup.
        IContextMenu* PLUGIN_API createContextMenu(IPlugView*, const ParamID*) override
        {
            ++menusCreated;
            return nullptr;
        }
    };
    auto host = Steinberg::owned(new NoMenuHost);
    useHandler(host);
    editor->setAllowedZoomFactors({1.0});
    open();
    EXPECT_TRUE(press(kOnBackground, MouseButton::Right));
    EXPECT_EQ(host->menusCreated, 1);
    EXPECT_EQ(window->popups, 1);
    window->choose(nullptr, -1);
}

//------------------------------------------------------------------------
TEST_F(EditorTest, KeysNobodyTookGoBackToTheHost)
{
    // With no frame, keys are returned to the host.
    EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse); // no window yet
    open();
    // With no view or hook taking the key, both down and up go back to the host.
    EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp('a', 0, 0), kResultFalse);

    struct Hook : IKeyboardHook
    {
        std::vector<KeyboardEvent> seen;
        // Copies the fields, since the event belongs to the caller, and marks the event consumed
        // so the editor reports the key as taken.
        void onKeyboardEvent(KeyboardEvent& event, CFrame*) override
        {
            KeyboardEvent copy(event.type);
            copy.character = event.character;
            copy.virt = event.virt;
            copy.modifiers = event.modifiers;
            seen.push_back(std::move(copy));
            event.consumed = true;
        }
    } hook;
    editor->getFrame()->registerKeyboardHook(&hook);
    constexpr int16 kKeyLeft = 11; // the SDK's virtual key code of the left arrow
    constexpr int16 kShiftKey = 1; // the SDK's shift modifier bit
    // The SDK's key code and modifier bit reach the hook as the library's virtual key and
    // modifier.
    EXPECT_EQ(view->onKeyDown(0, kKeyLeft, kShiftKey), kResultTrue);
    editor->getFrame()->unregisterKeyboardHook(&hook);
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_EQ(hook.seen[0].virt, VirtualKey::Left);
    EXPECT_TRUE(hook.seen[0].modifiers.has(ModifierKey::Shift));
    EXPECT_EQ(hook.seen[0].type, EventType::KeyDown);
}

//------------------------------------------------------------------------
/** The text a parameter display shows now, as drawn on a recording device. */
std::string shownText(CParamDisplay* display)
{
    // Draws the display onto a recording device and joins the text of every string operation, so
    // the result is the text as it would be drawn.
    RecordingDrawDevice device;
    // Large enough to hold any control of the test templates.
    CDrawContext context(device, CRect(0, 0, 200, 100));
    display->draw(&context);
    std::string text;
    for (const auto& record : device.getRecords())
    {
        if (record.op == RecordingDrawDevice::Op::String)
            text += record.text;
    }
    return text;
}

class ParamDisplayTest : public EditorTest
{
protected:
    // Swaps in the "displays" template before opening, then renders once so each test starts with
    // an empty dirty list.
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(editor->exchangeView("displays"));
        open();
        window->renderAll();
    }
    CParamDisplay* display(uint32_t index) const { return child<CParamDisplay>(index); }
};

TEST_F(ParamDisplayTest, DisplaysShowTheParametersOwnTextAndFollowIt)
{
    // the controller's defaults, as the controller writes them
    EXPECT_EQ(shownText(display(0)), "+0 dB");
    EXPECT_EQ(shownText(display(1)), "+0 dB");
    EXPECT_EQ(shownText(display(2)), "Sine");

    struct Case
    {
        uint32_t display;
        ParamID id;
        ParamValue normalized;
        const char* text;
    };
    // Level: -30 + 0.6 * 60 = +6 and -30 + 0.45 * 60 = -3. Trim: -12 + 0.75 * 24 = +6. Shape: 0.5
    // picks index 1, "Square".
    const Case cases[] = {
        {0, kLevel, 0.6, "+6 dB"},  {0, kLevel, 0., "-30 dB"}, {0, kLevel, 1., "+30 dB"},
        {0, kLevel, 0.45, "-3 dB"}, {1, kTrim, 0.75, "+6 dB"}, {1, kTrim, 0.25, "-6 dB"},
        {2, kShape, 0.5, "Square"}, {2, kShape, 1., "Saw"},    {2, kShape, 0., "Sine"},
    };
    for (const auto& c : cases)
    {
        // Holds because every case ends with renderDirty.
        ASSERT_TRUE(window->getDirtyRects().empty());
        controller->setParamNormalized(c.id, c.normalized);
        EXPECT_EQ(shownText(display(c.display)), c.text) << c.text;
        EXPECT_EQ(shownText(display(c.display)), paramText(c.id));
        // the display asks to be drawn again
        const CRect area = display(c.display)->getViewSize();
        bool redrawn = false;
        // Some dirty rect has to overlap the display's area.
        for (const auto& dirty : window->getDirtyRects())
            redrawn = redrawn || dirty.rectOverlap(area);
        EXPECT_TRUE(redrawn) << c.text;
        window->renderDirty();
    }
    // a display of a tag without a parameter shows its plain number
    EXPECT_EQ(shownText(display(3)), "0.0000");
    // Showing values never sends edits to the host.
    EXPECT_TRUE(handler->calls.empty());
}

TEST_F(ParamDisplayTest, AnEditThroughAControlOfTheSameTagShowsInTheDisplay)
{
    // Child 4 of the "displays" template is a knob bound to Level.
    auto* knob = child<CKnobBase>(4);
    ASSERT_NE(knob, nullptr);
    knob->beginEdit();
    // The knob spans Level's plain range, so 6 becomes (6 + 30) / 60 = 0.6.
    knob->setValue(6.f); // the stepped parameter's plain value
    knob->valueChanged();
    knob->endEdit();
    // The edit reached display 0, which shares the tag, through the controller.
    EXPECT_EQ(shownText(display(0)), "+6 dB");
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"begin 6", "perform 6 0.6000", "end 6"}));
}

TEST_F(ParamDisplayTest, ADisplayOutlivingTheEditorNoLongerAsksIt)
{
    controller->setParamNormalized(kTrim, 0.75);
    SharedPointer<CParamDisplay> kept(display(1));
    EXPECT_EQ(shownText(kept), "+6 dB");
    // Removing the editor drops the display's binding; the shared pointer keeps the display alive.
    view->removed();
    // unbound, it shows its own value, and a change of the parameter no
    // longer reaches it
    EXPECT_EQ(shownText(kept), "0.7500");
    controller->setParamNormalized(kTrim, 0.25);
    // The later change no longer reaches the display.
    EXPECT_EQ(shownText(kept), "0.7500");
}

//------------------------------------------------------------------------
TEST_F(EditorTest, AMissingBitmapDrawsNothingWhereItWouldHaveBeen)
{
    // Opened and closed a few times: the address sanitizer sees any leak.
    for (int round = 0; round < 3; ++round)
    {
        // The exchange happens while the editor is closed, as in ParamDisplayTest's SetUp, so the
        // next open builds this template.
        ASSERT_TRUE(editor->exchangeView("missingbitmap"));
        open();
        auto* panel = child<CViewContainer>(0);
        auto* knob = child<CKnobBase>(1);
        ASSERT_TRUE(panel && knob);
        // A bitmap object is set as background, but its image did not load.
        ASSERT_NE(panel->getBackground(), nullptr);
        EXPECT_FALSE(panel->getBackground()->isLoaded());
        controller->setParamNormalized(kGain, 0.5);
        window->renderAll();
        // neither the bitmap nor the panel's own colour: the root shows
        const CColor rootColor(0, 255, 0, 255);
        for (const auto& [x, y] : {std::pair{1u, 1u}, std::pair{10u, 10u}, std::pair{19u, 19u},
                                   std::pair{25u, 5u}, std::pair{39u, 19u}})
            EXPECT_EQ(window->getPixel(x, y), rootColor) << x << ", " << y;
        // Closes the editor so the next round opens it afresh.
        view->removed();
        EXPECT_EQ(editor->getFrame(), nullptr);
    }
}

} // namespace
