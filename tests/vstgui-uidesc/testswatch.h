// A custom view for the UI description tests: a control that fills an inset
// rectangle with its colour, and its creator with two attributes of its own.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/uidescription/iviewcreator.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uiviewcreator.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <string>

namespace FenrowTest
{

// A CControl whose only drawing is a filled rectangle. Its two public fields are set by
// TestSwatchCreator::apply and read back by its getAttributeValue, so a description's
// "swatch-color" and "swatch-inset" end up here.
class TestSwatch : public VSTGUI::CControl
{
public:
    explicit TestSwatch(const VSTGUI::CRect& size) : CControl(size) {}

    // Draws the view rectangle shrunk by inset on every side. For example, a 40 by 30 view with
    // inset 5 is filled over 30 by 20. Clearing the dirty flag afterwards marks the view as drawn.
    void draw(VSTGUI::CDrawContext* context) override
    {
        VSTGUI::CRect r = getViewSize();
        r.inset(inset, inset);
        context->setFillColor(color);
        context->drawRect(r, VSTGUI::kDrawFilled);
        setDirty(false);
    }

    CLASS_METHODS(TestSwatch, CControl)

    VSTGUI::CColor color{0, 0, 0, 255};
    // Distance moved in from each edge when drawing; zero fills the whole view.
    double inset{0.};
};

class TestSwatchCreator : public VSTGUI::ViewCreatorAdapter
{
public:
    // Registering in the constructor and unregistering in the destructor ties the "TestSwatch"
    // class name to this object's lifetime. The tests therefore keep one alive as a fixture member
    // or a static for as long as descriptions are built.
    TestSwatchCreator() { VSTGUI::UIViewFactory::registerViewCreator(*this); }
    ~TestSwatchCreator() noexcept override { VSTGUI::UIViewFactory::unregisterViewCreator(*this); }

    VSTGUI::IdStringPtr getViewName() const override { return "TestSwatch"; }
    VSTGUI::IdStringPtr getBaseViewName() const override { return "CControl"; }
    // Attributes are not read here; apply sets the colour and inset later. In the tests, the
    // starting 10 by 10 rectangle ends up replaced by the description's origin and size.
    VSTGUI::CView* create(const VSTGUI::UIAttributes&, const VSTGUI::IUIDescription*) const override
    {
        return new TestSwatch(VSTGUI::CRect(0, 0, 10, 10));
    }
    bool apply(VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
               const VSTGUI::IUIDescription* description) const override
    {
        // Views of any other class get false, so this creator only changes TestSwatch instances.
        auto* swatch = dynamic_cast<TestSwatch*>(view);
        if (swatch == nullptr)
            return false;
        // Neither read's result is checked, so apply returns true whether or not the attributes
        // were present. getDoubleAttribute leaves inset unchanged on an absent or unreadable
        // value, as the UIAttributes tests require.
        VSTGUI::UIViewCreator::stringToColor(attributes.getAttributeValue("swatch-color"),
                                             swatch->color, description);
        attributes.getDoubleAttribute("swatch-inset", swatch->inset);
        return true;
    }
    bool getAttributeNames(StringList& names) const override
    {
        names.emplace_back("swatch-color");
        names.emplace_back("swatch-inset");
        return true;
    }
    AttrType getAttributeType(const std::string& name) const override
    {
        if (name == "swatch-color")
            return kColorType;
        // Any name other than the two handled here yields kUnknownType.
        return name == "swatch-inset" ? kFloatType : kUnknownType;
    }
    bool getAttributeValue(VSTGUI::CView* view, const std::string& name, std::string& value,
                           const VSTGUI::IUIDescription* description) const override
    {
        auto* swatch = dynamic_cast<TestSwatch*>(view);
        if (swatch == nullptr)
            return false;
        if (name == "swatch-color")
            return VSTGUI::UIViewCreator::colorToString(swatch->color, value, description);
        if (name != "swatch-inset")
            return false;
        // Whole values are written without a fraction: an inset of 5 reads back as "5".
        value = VSTGUI::UIAttributes::doubleToString(swatch->inset);
        return true;
    }
};

} // namespace FenrowTest
