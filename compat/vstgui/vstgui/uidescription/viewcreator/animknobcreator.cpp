/*
 * Describes the animation knob to the factory: it creates a CAnimKnob and turns attribute text
 * into knob settings and back. Its base is the control class, so when the factory applies the
 * chain, the control's tag and value range are set before these settings. Angles are kept in
 * radians but written in degrees. Every number read is rejected when it is not finite or lies
 * beyond a bound chosen per attribute.
 */
#include "animknobcreator.h"

#include "../../lib/controls/cknob.h"
#include "../detail/uiviewcreatorattributes.h"
#include "../uiattributes.h"

#include <cmath>

namespace VSTGUI
{
namespace UIViewCreator
{
namespace
{

constexpr double kPi = 3.14159265358979323846;

bool readFinite(const UIAttributes& attributes, const std::string& name, double& value,
                double limit)
{
    // Fails for a missing attribute, one getDoubleAttribute cannot read, or a non-finite or too
    // large value; the caller then leaves that setting as it was.
    return attributes.getDoubleAttribute(name, value) && std::isfinite(value) &&
           std::abs(value) <= limit;
}

// The knob base's own attributes; angles are written in degrees.
void applyKnobBase(CKnobBase& knob, const UIAttributes& attributes)
{
    double value = 0.;
    // A start angle of 135 degrees becomes 135 / 180 * pi, about 2.356 radians.
    if (readFinite(attributes, kAttrAngleStart, value, 100000.))
        knob.setStartAngle(static_cast<float>(value / 180. * kPi));
    if (readFinite(attributes, kAttrAngleRange, value, 100000.))
        knob.setRangeAngle(static_cast<float>(value / 180. * kPi));
    if (readFinite(attributes, kAttrValueInset, value, 10000.))
        knob.setInsetValue(value);
    if (readFinite(attributes, kAttrZoomFactor, value, 1000.))
        knob.setZoomFactor(static_cast<float>(value));
}

// The frame layout of a plain (not multi-frame) background bitmap: the
// height of one image, else the view's height; and the number of images.
void applyMultiBitmap(IMultiBitmapControl& control, const UIAttributes& attributes)
{
    double value = 0.;
    // A missing, negative or out-of-bounds height falls back to automatic computation, so each
    // apply either sets the height or recomputes it.
    if (readFinite(attributes, kAttrHeightOfOneImage, value, 1000000.) && value >= 0.)
        control.setHeightOfOneImage(value);
    else
        control.autoComputeHeightOfOneImage();
    // A fractional count is truncated by the cast: 12.7 gives 12 images.
    if (readFinite(attributes, kAttrSubPixmaps, value, 100000.) && value >= 0.)
        control.setNumSubPixmaps(static_cast<int32_t>(value));
}

} // namespace

IdStringPtr AnimKnobCreator::getViewName() const
{
    return kCAnimKnob;
}

IdStringPtr AnimKnobCreator::getBaseViewName() const
{
    return kCControl;
}

UTF8StringPtr AnimKnobCreator::getDisplayName() const
{
    return "Animation Knob";
}

CView* AnimKnobCreator::create(const UIAttributes&, const IUIDescription*) const
{
    // Placeholder arguments (an empty rectangle, no listener, tag -1 and no bitmap); the
    // attributes applied afterwards fill in what they name.
    return new CAnimKnob(CRect(0, 0, 0, 0), nullptr, -1, nullptr);
}

bool AnimKnobCreator::apply(CView* view, const UIAttributes& attributes,
                            const IUIDescription*) const
{
    auto* knob = dynamic_cast<CAnimKnob*>(view);
    if (knob == nullptr)
        return false;
    // The inverse flag is changed only when the attribute is present and reads as a boolean.
    bool inverse = false;
    if (attributes.getBooleanAttribute(kAttrInverseBitmap, inverse))
        knob->setInverseBitmap(inverse);
    applyMultiBitmap(*knob, attributes);
    applyKnobBase(*knob, attributes);
    // True once the view is a CAnimKnob, whether or not any of its attributes were present.
    return true;
}

bool AnimKnobCreator::getAttributeNames(StringList& attributeNames) const
{
    for (const auto* name :
         {&kAttrInverseBitmap, &kAttrHeightOfOneImage, &kAttrSubPixmaps, &kAttrAngleStart,
          &kAttrAngleRange, &kAttrValueInset, &kAttrZoomFactor})
        attributeNames.push_back(*name);
    return true;
}

auto AnimKnobCreator::getAttributeType(const string& attributeName) const -> AttrType
{
    if (attributeName == kAttrInverseBitmap)
        return kBooleanType;
    if (attributeName == kAttrSubPixmaps)
        return kIntegerType;
    if (attributeName == kAttrHeightOfOneImage || attributeName == kAttrAngleStart ||
        attributeName == kAttrAngleRange || attributeName == kAttrValueInset ||
        attributeName == kAttrZoomFactor)
        return kFloatType;
    return kUnknownType;
}

bool AnimKnobCreator::getAttributeValue(CView* view, const string& attributeName,
                                        string& stringValue, const IUIDescription*) const
{
    auto* knob = dynamic_cast<CAnimKnob*>(view);
    if (knob == nullptr)
        return false;
    // Angles are turned from radians back to degrees and passed 5 as the second argument of
    // doubleToString, so a start angle set from 135 reads back as about 135.
    if (attributeName == kAttrInverseBitmap)
        stringValue = UIAttributes::boolToString(knob->getInverseBitmap());
    else if (attributeName == kAttrHeightOfOneImage)
        stringValue = UIAttributes::doubleToString(knob->getHeightOfOneImage());
    else if (attributeName == kAttrSubPixmaps)
        stringValue = UIAttributes::integerToString(knob->getNumSubPixmaps());
    else if (attributeName == kAttrAngleStart)
        stringValue = UIAttributes::doubleToString(knob->getStartAngle() / kPi * 180., 5);
    else if (attributeName == kAttrAngleRange)
        stringValue = UIAttributes::doubleToString(knob->getRangeAngle() / kPi * 180., 5);
    else if (attributeName == kAttrValueInset)
        stringValue = UIAttributes::doubleToString(knob->getInsetValue());
    else if (attributeName == kAttrZoomFactor)
        stringValue = UIAttributes::doubleToString(knob->getZoomFactor());
    else
        return false;
    return true;
}

// None of this creator's attributes takes its value from a fixed list.
bool AnimKnobCreator::getPossibleListValues(const string&, ConstStringPtrList&) const
{
    return false;
}

} // namespace UIViewCreator
} // namespace VSTGUI
