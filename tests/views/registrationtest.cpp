// Registration of the custom views by the edit controller: once per module,
// before any editor reads its description; the frame's default knob mode on
// every initialise; the library's Control-click reset kept off the mode
// switch and the stepped knob only.
#include "compknob.h"
#include "controllertestsupport.h"
#include "customviews.h"
#include "ledmeterview.h"
#include "modeswitch.h"
#include "viewtestsupport.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace VSTGUI;
using ControllerTest::HostedController;
using Steinberg::kResultOk;

const char* const kViewNames[] = {"LEDMeterView", "ModeSwitch", "CompKnob"};

bool isRegistered(const std::string& name)
{
    UIViewFactory::StringPtrList names;
    UIViewFactory().collectRegisteredViewNames(names);
    for (const auto* registered : names)
    {
        if (*registered == name)
            return true;
    }
    return false;
}

// A view of the named class made by the factory, as a description does.
SharedPointer<CView> makeView(const char* className)
{
    UIAttributes attributes;
    attributes.setAttribute("class", className);
    return owned(UIViewFactory().createView(attributes, nullptr));
}

// Takes the place of a creator for one name, to see whether anyone registers
// that name again.
class StandIn : public ViewCreatorAdapter
{
public:
    explicit StandIn(const char* name) : name(name) {}
    IdStringPtr getViewName() const override { return name; }
    IdStringPtr getBaseViewName() const override { return "CView"; }
    CView* create(const UIAttributes&, const IUIDescription*) const override
    {
        return new CView(kStandInSize);
    }
    static constexpr CRect kStandInSize{0, 0, 7, 7};

private:
    const char* name;
};

// Runs first: nothing of the views is registered before a controller is.
TEST(RegistrationTest, TwoControllersOneAfterTheOtherRegisterEachViewOnce)
{
    for (const char* name : kViewNames)
        EXPECT_FALSE(isRegistered(name)) << name;
    CFrame::kDefaultKnobMode = kCircularMode;

    HostedController first;
    ASSERT_EQ(first.initialize(), kResultOk);
    EXPECT_EQ(CFrame::kDefaultKnobMode, kLinearMode);
    for (const char* name : kViewNames)
        EXPECT_TRUE(isRegistered(name)) << name;
    EXPECT_TRUE(dynamic_cast<Karsel::LEDMeterView*>(makeView("LEDMeterView").get()));
    EXPECT_TRUE(dynamic_cast<Karsel::ModeSwitch*>(makeView("ModeSwitch").get()));
    EXPECT_TRUE(dynamic_cast<Karsel::CompKnob*>(makeView("CompKnob").get()));

    // stand-ins under the three names: a second registration would replace them
    static const StandIn standIns[] = {StandIn("LEDMeterView"), StandIn("ModeSwitch"),
                                       StandIn("CompKnob")};
    for (const auto& standIn : standIns)
        UIViewFactory::registerViewCreator(standIn);
    CFrame::kDefaultKnobMode = kCircularMode;

    HostedController second;
    ASSERT_EQ(second.initialize(), kResultOk);
    // the knob mode is set on every call, the views are not registered again
    EXPECT_EQ(CFrame::kDefaultKnobMode, kLinearMode);
    for (const char* name : kViewNames)
    {
        const auto view = makeView(name);
        ASSERT_TRUE(view) << name;
        EXPECT_EQ(view->getViewSize(), StandIn::kStandInSize) << name;
    }
    EXPECT_EQ(second.controller->getParameterCount(), 9);

    // creators of the views' own classes back under their names for whatever
    // runs later in this process
    for (const auto& standIn : standIns)
        UIViewFactory::unregisterViewCreator(standIn);
    static const Karsel::LEDMeterViewCreator meterCreator;
    static const Karsel::ModeSwitchCreator switchCreator;
    static const Karsel::CompKnobCreator knobCreator;
}

TEST(RegistrationTest, AfterEveryControllerIsGoneADescriptionFindsTheViews)
{
    {
        HostedController first;
        ASSERT_EQ(first.initialize(), kResultOk);
        HostedController second;
        ASSERT_EQ(second.initialize(), kResultOk);
    }
    // terminated and released; a description read now finds all three
    auto description = makeOwned<UIDescription>(
        CResourceDescription(FENROW_VIEWS_TEST_DIR "/resources/viewstest.uidesc"));
    ASSERT_TRUE(description->parse());
    const auto root = owned(description->createView("view", nullptr));
    ASSERT_TRUE(root);
    const auto* container = root->asViewContainer();
    ASSERT_TRUE(container);
    EXPECT_TRUE(dynamic_cast<Karsel::LEDMeterView*>(container->getView(0)));
    EXPECT_TRUE(dynamic_cast<Karsel::ModeSwitch*>(container->getView(2)));
    EXPECT_TRUE(dynamic_cast<Karsel::CompKnob*>(container->getView(3)));
    // and a new controller registers nothing again
    HostedController third;
    EXPECT_EQ(third.initialize(), kResultOk);
    EXPECT_TRUE(dynamic_cast<Karsel::CompKnob*>(makeView("CompKnob").get()));
}

TEST(RegistrationTest, ARefusedInitialiseLeavesTheKnobModeAlone)
{
    HostedController hosted;
    ASSERT_EQ(hosted.initialize(), kResultOk);
    CFrame::kDefaultKnobMode = kCircularMode;
    // a second initialise without terminate is refused by the base class
    EXPECT_NE(hosted.initialize(), kResultOk);
    EXPECT_EQ(CFrame::kDefaultKnobMode, kCircularMode);
}

// A plain control for the library's own reset rule.
class PlainControl : public CControl
{
public:
    using CControl::CControl;
    void draw(CDrawContext*) override { setDirty(false); }
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        ++presses;
        return kMouseEventHandled;
    }
    CLASS_METHODS(PlainControl, CControl)
    int presses{0};
};

TEST(RegistrationTest, TheLibrarysResetKeepsOffTheSwitchAndTheKnobOnly)
{
    using namespace FenrowTest;
    Karsel::registerCustomViewCreators();
    OffscreenFrame f(CRect(0, 0, 300, 100));
    auto plain = new PlainControl(CRect(0, 0, 50, 50));
    auto modeSwitch = new Karsel::ModeSwitch(CRect(100, 0, 150, 50));
    auto knob = new Karsel::CompKnob(CRect(200, 0, 250, 50));
    modeSwitch->setButtonRects("0,0,50,50");
    FenrowTest::GestureLog knobLog;
    knob->setListener(&knobLog);
    for (CControl* control : {static_cast<CControl*>(plain), static_cast<CControl*>(modeSwitch),
                              static_cast<CControl*>(knob)})
    {
        control->setDefaultValue(0.5f);
        control->setValueNormalized(1.f);
        f.frame->addView(control);
    }
    const auto controlClick = [&f](CPoint where)
    {
        auto down = mouseDown(where, MouseButton::Left, 1, modifiers({ModifierKey::Control}));
        const bool consumed = f.window->sendEvent(down);
        MouseUpEvent up(where, MouseButton::Left);
        f.window->sendEvent(up);
        return consumed;
    };

    // the library's rule for the plain control: reset, and the press is taken
    EXPECT_TRUE(controlClick({10, 10}));
    EXPECT_FLOAT_EQ(plain->getValue(), 0.5f);
    EXPECT_EQ(plain->presses, 0);
    // the switch selects as with any press
    EXPECT_TRUE(controlClick({110, 10}));
    EXPECT_FLOAT_EQ(modeSwitch->getValueNormalized(), 0.f);
    // the knob resets through its own gesture, also when at the default
    knob->setValueNormalized(0.5f);
    knobLog.clear();
    EXPECT_TRUE(controlClick({210, 10}));
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.5f);
    EXPECT_EQ(knobLog.entries, (std::vector<std::string>{"begin", "value 0.500000", "end"}));
}

} // namespace
