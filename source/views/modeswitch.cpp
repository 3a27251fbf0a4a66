/*
 * Implements a three-mode selector control and the creator that builds it from a UI description.
 * The button rectangles and LED circles are parsed from attribute text, and the original text is
 * kept so it can be written back unchanged. The normalised value 0, 0.5 or 1 selects a mode. draw
 * shades that mode's button and lights its LED with a glow and a highlight dot. A left click
 * inside a button sets the value as one edit gesture.
 */
#include "modeswitch.h"

#include "customviews.h"
#include "numbergroups.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uiviewfactory.h"

namespace Karsel
{

using namespace VSTGUI;

namespace
{

constexpr std::int32_t kModeCount = 3;
// The translucent black laid over the selected button, and the white of the highlight dot.
const CColor kSelectedOverlayColor{0, 0, 0, 58};
const CColor kHighlightColor{255, 255, 255, 150};

bool contains(const CRect& r, const CPoint& p)
{
    // Half-open: a point on a shared right or bottom edge belongs only to the next button.
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

} // namespace

ModeSwitch::ModeSwitch(const CRect& size) : CControl(size, nullptr, -1, nullptr)
{
    setWantsFocus(false);
}

void ModeSwitch::setButtonRects(const std::string& text)
{
    // The raw text is kept so getAttributeValue returns it exactly as given. The vector is cleared
    // first, so each call replaces the set.
    buttonRectsText = text;
    buttonRects.clear();
    for (const auto& group : parseNumberGroups(text))
    {
        // Groups with fewer than four numbers are skipped, and numbers after the fourth are
        // ignored.
        if (group.size() >= 4)
            buttonRects.emplace_back(group[0], group[1], group[2], group[3]);
    }
}

void ModeSwitch::setLEDSpots(const std::string& text)
{
    ledSpotsText = text;
    ledSpots.clear();
    for (const auto& group : parseNumberGroups(text))
    {
        // As above, three numbers per LED: x, y and radius.
        if (group.size() >= 3)
            ledSpots.push_back({group[0], group[1], group[2]});
    }
}

std::int32_t ModeSwitch::getSelectedIndex() const
{
    // Rounds to the nearest mode: 0.5 gives 1.5, so 1; 0.24 gives 0, and NaN fails the next test
    // and gives 0.
    const float index = 2.f * getValueNormalized() + 0.5f;
    if (!(index > 0.f))
        return 0;
    if (index >= static_cast<float>(kModeCount - 1))
        return kModeCount - 1;
    return static_cast<std::int32_t>(index);
}

void ModeSwitch::drawLED(CDrawContext* context, const LEDSpot& spot, bool lit) const
{
    const CPoint origin = getViewSize().getTopLeft();
    const double r = spot.radius;
    CRect circle(spot.x - r, spot.y - r, spot.x + r, spot.y + r);
    // Spots are view-local, so they move with the view's top-left corner.
    circle.offset(origin);
    if (lit)
    {
        // overlapping rings, so the glow thickens towards the LED
        CColor glow = ledOnColor;
        for (std::int32_t k = glowSize; k >= 1; --k)
        {
            const std::int64_t rings = std::int64_t{glowSize} + 1;
            // With glowSize 5 and glowAlpha 52, the rings from k = 5 inwards get alpha 8, 17, 26,
            // 34 and 43.
            glow.alpha = static_cast<std::uint8_t>((rings - k) * glowAlpha / rings);
            context->setFillColor(glow);
            context->drawEllipse(CRect(circle).extend(k, k), kDrawFilled);
        }
    }
    context->setFillColor(lit ? ledOnColor : ledOffColor);
    context->drawEllipse(circle, kDrawFilled);
    if (lit)
    {
        // a dot of diameter 0.96 r, up and to the left of the centre
        const CRect dot(circle.left + 0.52 * r - 0.22 * r, circle.top + 0.52 * r - 0.24 * r,
                        circle.right - 0.52 * r - 0.22 * r, circle.bottom - 0.52 * r - 0.24 * r);
        context->setFillColor(kHighlightColor);
        context->drawEllipse(dot, kDrawFilled);
    }
}

void ModeSwitch::draw(CDrawContext* context)
{
    const CPoint origin = getViewSize().getTopLeft();
    const std::int32_t selected = getSelectedIndex();
    // With fewer rectangles than the selected index, no shading is drawn, but the LEDs still are.
    if (static_cast<size_t>(selected) < buttonRects.size())
    {
        context->setFillColor(kSelectedOverlayColor);
        context->drawRect(CRect(buttonRects[static_cast<size_t>(selected)]).offset(origin),
                          kDrawFilled);
    }
    for (size_t i = 0; i < ledSpots.size(); ++i)
        drawLED(context, ledSpots[i], i == static_cast<size_t>(selected));
    setDirty(false);
}

CMouseEventResult ModeSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // the left button alone; modifiers and double clicks do not matter
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CPoint local = where - getViewSize().getTopLeft();
    // The first rectangle that holds the point wins, so overlapping buttons go to the lower index.
    for (size_t i = 0; i < buttonRects.size(); ++i)
    {
        if (!contains(buttonRects[i], local))
            continue;
        beginEdit();
        // Buttons 0, 1 and 2 give 0, 0.5 and 1. Clicking the button already selected still runs a
        // full edit.
        setValueNormalized(static_cast<float>(i) * 0.5f);
        // beginEdit and endEdit frame the change, so listeners see one gesture.
        valueChanged();
        endEdit();
        invalid();
        return kMouseEventHandled;
    }
    // A click outside every button is passed on.
    return kMouseEventNotHandled;
}

ModeSwitchCreator::ModeSwitchCreator()
{
    UIViewFactory::registerViewCreator(*this);
}

IdStringPtr ModeSwitchCreator::getViewName() const
{
    return "ModeSwitch";
}

IdStringPtr ModeSwitchCreator::getBaseViewName() const
{
    return "CControl";
}

UTF8StringPtr ModeSwitchCreator::getDisplayName() const
{
    return "Mode Switch";
}

CView* ModeSwitchCreator::create(const UIAttributes&, const IUIDescription*) const
{
    // Starts at 100 by 100; the geometry comes from the attributes through apply.
    return new ModeSwitch(CRect(0, 0, 100, 100));
}

bool ModeSwitchCreator::apply(CView* view, const UIAttributes& attributes,
                              const IUIDescription*) const
{
    auto* modeSwitch = dynamic_cast<ModeSwitch*>(view);
    if (modeSwitch == nullptr)
        return false;
    // An absent attribute leaves the current rectangles or spots as they are.
    if (const std::string* text = attributes.getAttributeValue(kAttrButtonRects))
        modeSwitch->setButtonRects(*text);
    if (const std::string* text = attributes.getAttributeValue(kAttrLEDSpots))
        modeSwitch->setLEDSpots(*text);
    return true;
}

bool ModeSwitchCreator::getAttributeNames(StringList& attributeNames) const
{
    attributeNames.emplace_back(kAttrButtonRects);
    attributeNames.emplace_back(kAttrLEDSpots);
    return true;
}

IViewCreator::AttrType ModeSwitchCreator::getAttributeType(const string& attributeName) const
{
    if (attributeName == kAttrButtonRects || attributeName == kAttrLEDSpots)
        return kStringType;
    return kUnknownType;
}

bool ModeSwitchCreator::getAttributeValue(CView* view, const string& attributeName,
                                          string& stringValue, const IUIDescription*) const
{
    const auto* modeSwitch = dynamic_cast<const ModeSwitch*>(view);
    if (modeSwitch == nullptr)
        return false;
    if (attributeName == kAttrButtonRects)
        stringValue = modeSwitch->buttonRectsText;
    else if (attributeName == kAttrLEDSpots)
        stringValue = modeSwitch->ledSpotsText;
    else
        return false;
    return true;
}

} // namespace Karsel
