/*
 * Applies and reads back the attributes all controls share: the control tag, the default, minimum
 * and maximum values, and the wheel increment. The tag text is first looked up as a name in the
 * description, and the same text is used to ask the description for the control's listener. A
 * number is taken only when it is finite and within 1e30 in magnitude. The creator makes no view
 * of its own, so the factory passes creation on to its base class.
 */
#include "controlcreator.h"

#include "../../lib/controls/ccontrol.h"
#include "../detail/uiviewcreatorattributes.h"
#include "../iuidescription.h"
#include "../uiattributes.h"

#include <cmath>

namespace VSTGUI
{
namespace UIViewCreator
{
namespace
{

bool readFloat(const UIAttributes& attributes, const std::string& name, float& value)
{
    double number = 0.;
    // Beyond float's range a value would turn into infinity.
    if (!attributes.getDoubleAttribute(name, number) || !std::isfinite(number) ||
        std::abs(number) > 1e30)
        return false;
    value = static_cast<float>(number);
    return true;
}

void applyControlTag(CControl& control, const std::string& text, const IUIDescription* description)
{
    // An empty tag attribute leaves both tag and listener untouched.
    if (text.empty())
        return;
    // A name of the description's control tags first, else a number.
    int32_t tag = description ? description->getTagForName(text.c_str()) : -1;
    // -1 also marks a failed name lookup: "12" with no tag of that name gives tag 12, while a text
    // that is neither a known name nor a number leaves the control unchanged.
    if (tag == -1 && !UIAttributes::stringToInteger(text, tag))
        return;
    // The listener is asked for by the tag's text, whether it was a name or a number, and is set
    // to whatever the description returns.
    if (description)
        control.setListener(description->getControlListener(text.c_str()));
    control.setTag(tag);
}

} // namespace

IdStringPtr ControlCreator::getViewName() const
{
    return kCControl;
}

IdStringPtr ControlCreator::getBaseViewName() const
{
    return kCView;
}

UTF8StringPtr ControlCreator::getDisplayName() const
{
    return "Control";
}

// CControl is abstract: a description naming it makes no view.
CView* ControlCreator::create(const UIAttributes&, const IUIDescription*) const
{
    return nullptr;
}

bool ControlCreator::apply(CView* view, const UIAttributes& attributes,
                           const IUIDescription* description) const
{
    auto* control = dynamic_cast<CControl*>(view);
    if (control == nullptr)
        return false;
    if (const auto* tagText = attributes.getAttributeValue(kAttrControlTag))
        applyControlTag(*control, *tagText, description);
    // One variable serves all four values; each is set only when readFloat accepts it, so absent
    // or rejected attributes keep the control's current values.
    float value = 0.f;
    if (readFloat(attributes, kAttrDefaultValue, value))
        control->setDefaultValue(value);
    if (readFloat(attributes, kAttrMinValue, value))
        control->setMin(value);
    if (readFloat(attributes, kAttrMaxValue, value))
        control->setMax(value);
    if (readFloat(attributes, kAttrWheelIncValue, value))
        control->setWheelInc(value);
    return true;
}

bool ControlCreator::getAttributeNames(StringList& attributeNames) const
{
    for (const auto* name : {&kAttrControlTag, &kAttrDefaultValue, &kAttrMinValue, &kAttrMaxValue,
                             &kAttrWheelIncValue})
        attributeNames.push_back(*name);
    return true;
}

auto ControlCreator::getAttributeType(const string& attributeName) const -> AttrType
{
    if (attributeName == kAttrControlTag)
        return kTagType;
    if (attributeName == kAttrDefaultValue || attributeName == kAttrMinValue ||
        attributeName == kAttrMaxValue || attributeName == kAttrWheelIncValue)
        return kFloatType;
    return kUnknownType;
}

bool ControlCreator::getAttributeValue(CView* view, const string& attributeName,
                                       string& stringValue, const IUIDescription* desc) const
{
    auto* control = dynamic_cast<CControl*>(view);
    if (control == nullptr)
        return false;
    if (attributeName == kAttrControlTag)
    {
        // Written back as the description's name for the tag when there is one, else as a number,
        // which applyControlTag reads back to the same tag.
        const UTF8StringPtr name = desc ? desc->lookupControlTagName(control->getTag()) : nullptr;
        stringValue = name ? name : UIAttributes::integerToString(control->getTag());
        return true;
    }
    if (attributeName == kAttrDefaultValue)
        stringValue = UIAttributes::doubleToString(control->getDefaultValue());
    else if (attributeName == kAttrMinValue)
        stringValue = UIAttributes::doubleToString(control->getMin());
    else if (attributeName == kAttrMaxValue)
        stringValue = UIAttributes::doubleToString(control->getMax());
    else if (attributeName == kAttrWheelIncValue)
        stringValue = UIAttributes::doubleToString(control->getWheelInc());
    else
        return false;
    return true;
}

// None of this creator's attributes takes its value from a fixed list.
bool ControlCreator::getPossibleListValues(const string&, ConstStringPtrList&) const
{
    return false;
}

} // namespace UIViewCreator
} // namespace VSTGUI
