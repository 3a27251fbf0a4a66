/*
 * Applies and reads back a parameter display's font, colours, alignment, text inset, antialiasing,
 * style flags, corner radius, frame width and precision. The style-flag table ties each boolean
 * attribute to a style bit, and apply, getAttributeNames, getAttributeType and getAttributeValue
 * all walk it. The colour list serves only the name and type queries, since apply and
 * getAttributeValue handle each colour by name. Coordinates must be finite and at most 10000 in
 * magnitude, and precision must fit a byte; values out of bounds are ignored.
 */
#include "paramdisplaycreator.h"

#include "../../lib/controls/cparamdisplay.h"
#include "../detail/uiviewcreatorattributes.h"
#include "../iuidescription.h"
#include "../uiattributes.h"
#include "../uiviewcreator.h"

#include <cmath>

namespace VSTGUI
{
namespace UIViewCreator
{
namespace
{

// Attribute names used only by this creator; the others come from the shared attribute header.
const std::string kAttrShadowColor = "shadow-color";
const std::string kAttrTextInset = "text-inset";
const std::string kAttrFontAntialias = "font-antialias";
const std::string kAttrStyle3DIn = "style-3D-in";
const std::string kAttrStyle3DOut = "style-3D-out";
const std::string kAttrStyleShadowText = "style-shadow-text";
const std::string kAttrStyleRoundRect = "style-round-rect";
const std::string kAttrRoundRectRadius = "round-rect-radius";
const std::string kAttrFrameWidth = "frame-width";

// The alignments in the order of CHoriTxtAlign.
const std::string kAlignmentNames[] = {"left", "center", "right"};

// Pairs a boolean attribute with the style bit it sets or clears.
struct StyleFlag
{
    const std::string* name;
    int32_t bit;
};
const StyleFlag kStyleFlags[] = {
    {&kAttrStyle3DIn, k3DIn},
    {&kAttrStyle3DOut, k3DOut},
    {&kAttrStyleNoFrame, kNoFrame},
    {&kAttrStyleNoText, kNoTextStyle},
    {&kAttrStyleNoDraw, kNoDrawStyle},
    {&kAttrStyleShadowText, kShadowText},
    {&kAttrStyleRoundRect, kRoundRectStyle},
};

// Used for listing and typing the colour attributes only.
const std::string* const kColorNames[] = {&kAttrFontColor, &kAttrBackColor, &kAttrFrameColor,
                                          &kAttrShadowColor};

bool isSmallCoordinate(double value)
{
    // Rejects NaN, infinities and magnitudes above 10000.
    return std::isfinite(value) && std::abs(value) <= 10000.;
}

} // namespace

IdStringPtr ParamDisplayCreator::getViewName() const
{
    return kCParamDisplay;
}

IdStringPtr ParamDisplayCreator::getBaseViewName() const
{
    return kCControl;
}

UTF8StringPtr ParamDisplayCreator::getDisplayName() const
{
    return "Parameter Display";
}

CView* ParamDisplayCreator::create(const UIAttributes&, const IUIDescription*) const
{
    // A 100 by 20 frame as the starting size.
    return new CParamDisplay(CRect(0, 0, 100, 20));
}

bool ParamDisplayCreator::apply(CView* view, const UIAttributes& attributes,
                                const IUIDescription* description) const
{
    auto* display = dynamic_cast<CParamDisplay*>(view);
    if (display == nullptr)
        return false;
    const auto* fontName = attributes.getAttributeValue(kAttrFont);
    // The font changes only when there is a description and it returns a font for the name;
    // otherwise the display keeps its font.
    if (CFontRef font = fontName && description ? description->getFont(fontName->c_str()) : nullptr)
        display->setFont(font);
    CColor color;
    // One CColor is reused for all four colours; a failed read leaves that colour of the display
    // as it is.
    if (stringToColor(attributes.getAttributeValue(kAttrFontColor), color, description))
        display->setFontColor(color);
    if (stringToColor(attributes.getAttributeValue(kAttrBackColor), color, description))
        display->setBackColor(color);
    if (stringToColor(attributes.getAttributeValue(kAttrFrameColor), color, description))
        display->setFrameColor(color);
    if (stringToColor(attributes.getAttributeValue(kAttrShadowColor), color, description))
        display->setShadowColor(color);
    if (const auto* alignment = attributes.getAttributeValue(kAttrTextAlignment))
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            // The matching index is cast to CHoriTxtAlign, and getAttributeValue indexes the same
            // table with it; a text matching none of the names leaves the alignment unchanged.
            if (*alignment == kAlignmentNames[i])
                display->setHoriAlign(static_cast<CHoriTxtAlign>(i));
        }
    }
    CPoint inset;
    // Both coordinates must pass the bound, else the inset stays as it was.
    if (attributes.getPointAttribute(kAttrTextInset, inset) && isSmallCoordinate(inset.x) &&
        isSmallCoordinate(inset.y))
        display->setTextInset(inset);
    bool flag = false;
    if (attributes.getBooleanAttribute(kAttrFontAntialias, flag))
        display->setAntialias(flag);
    // Starting from the current style keeps the bits of flags the attributes do not mention;
    // style-3D-in "true" ORs in k3DIn and "false" masks it out.
    int32_t style = display->getStyle();
    for (const auto& styleFlag : kStyleFlags)
    {
        if (attributes.getBooleanAttribute(*styleFlag.name, flag))
            style = flag ? (style | styleFlag.bit) : (style & ~styleFlag.bit);
    }
    display->setStyle(style);
    double number = 0.;
    if (attributes.getDoubleAttribute(kAttrRoundRectRadius, number) && isSmallCoordinate(number))
        display->setRoundRectRadius(number);
    if (attributes.getDoubleAttribute(kAttrFrameWidth, number) && isSmallCoordinate(number))
        display->setFrameWidth(number);
    int32_t precision = 0;
    // The bound keeps the cast to uint8_t from wrapping: 300 is ignored rather than becoming 44.
    if (attributes.getIntegerAttribute(kAttrValuePrecision, precision) && precision >= 0 &&
        precision <= 255)
        display->setPrecision(static_cast<uint8_t>(precision));
    return true;
}

bool ParamDisplayCreator::getAttributeNames(StringList& attributeNames) const
{
    attributeNames.push_back(kAttrFont);
    for (const auto* name : kColorNames)
        attributeNames.push_back(*name);
    attributeNames.push_back(kAttrTextAlignment);
    attributeNames.push_back(kAttrTextInset);
    attributeNames.push_back(kAttrFontAntialias);
    for (const auto& styleFlag : kStyleFlags)
        attributeNames.push_back(*styleFlag.name);
    attributeNames.push_back(kAttrRoundRectRadius);
    attributeNames.push_back(kAttrFrameWidth);
    attributeNames.push_back(kAttrValuePrecision);
    return true;
}

auto ParamDisplayCreator::getAttributeType(const string& attributeName) const -> AttrType
{
    if (attributeName == kAttrFont)
        return kFontType;
    for (const auto* name : kColorNames)
    {
        if (attributeName == *name)
            return kColorType;
    }
    if (attributeName == kAttrTextAlignment)
        return kListType;
    if (attributeName == kAttrTextInset)
        return kPointType;
    if (attributeName == kAttrFontAntialias)
        return kBooleanType;
    for (const auto& styleFlag : kStyleFlags)
    {
        if (attributeName == *styleFlag.name)
            return kBooleanType;
    }
    if (attributeName == kAttrRoundRectRadius || attributeName == kAttrFrameWidth)
        return kFloatType;
    if (attributeName == kAttrValuePrecision)
        return kIntegerType;
    return kUnknownType;
}

bool ParamDisplayCreator::getAttributeValue(CView* view, const string& attributeName,
                                            string& stringValue, const IUIDescription* desc) const
{
    auto* display = dynamic_cast<CParamDisplay*>(view);
    if (display == nullptr)
        return false;
    if (attributeName == kAttrFont)
    {
        // A font the description has no name for cannot be written, so the attribute is reported
        // as absent.
        const UTF8StringPtr name = desc ? desc->lookupFontName(display->getFont()) : nullptr;
        if (name == nullptr)
            return false;
        stringValue = name;
        return true;
    }
    if (attributeName == kAttrFontColor)
        return colorToString(display->getFontColor(), stringValue, desc);
    if (attributeName == kAttrBackColor)
        return colorToString(display->getBackColor(), stringValue, desc);
    if (attributeName == kAttrFrameColor)
        return colorToString(display->getFrameColor(), stringValue, desc);
    if (attributeName == kAttrShadowColor)
        return colorToString(display->getShadowColor(), stringValue, desc);
    if (attributeName == kAttrTextAlignment)
    {
        const auto align = static_cast<int32_t>(display->getHoriAlign());
        // Keeps the index inside the three-entry alignment table.
        if (align < 0 || align > 2)
            return false;
        stringValue = kAlignmentNames[align];
        return true;
    }
    if (attributeName == kAttrTextInset)
    {
        stringValue = UIAttributes::pointToString(display->getTextInset());
        return true;
    }
    if (attributeName == kAttrFontAntialias)
    {
        stringValue = UIAttributes::boolToString(display->getAntialias());
        return true;
    }
    for (const auto& styleFlag : kStyleFlags)
    {
        if (attributeName == *styleFlag.name)
        {
            // Each style attribute reads back as true exactly when its bit is set in the current
            // style.
            stringValue = UIAttributes::boolToString((display->getStyle() & styleFlag.bit) != 0);
            return true;
        }
    }
    if (attributeName == kAttrRoundRectRadius)
        stringValue = UIAttributes::doubleToString(display->getRoundRectRadius());
    else if (attributeName == kAttrFrameWidth)
        stringValue = UIAttributes::doubleToString(display->getFrameWidth());
    else if (attributeName == kAttrValuePrecision)
        stringValue = UIAttributes::integerToString(display->getPrecision());
    else
        return false;
    return true;
}

bool ParamDisplayCreator::getPossibleListValues(const string& attributeName,
                                                ConstStringPtrList& values) const
{
    if (attributeName != kAttrTextAlignment)
        return false;
    // The pointers refer to the static name table, so they stay valid after the call.
    for (const auto& name : kAlignmentNames)
        values.push_back(&name);
    return true;
}

} // namespace UIViewCreator
} // namespace VSTGUI
