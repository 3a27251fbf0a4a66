/*
 * Describes the plain CView to the UI description layer and names no base view. It creates a
 * zero-sized view, then applies position, size, opacity, three flags and two background bitmaps.
 * It reads the same attributes back as strings and gives opacity its 0 to 1 range. Geometry is
 * screened first: origins and sizes beyond kMaxCoordinate or containing NaN are dropped, and sizes
 * must not be negative. Each attribute is applied only when present and usable, so absent or
 * rejected values leave the view as it was.
 */
#include "viewcreator.h"

#include "../../lib/cbitmap.h"
#include "../../lib/cview.h"
#include "../detail/uiviewcreatorattributes.h"
#include "../uiattributes.h"
#include "../uiviewcreator.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{
namespace UIViewCreator
{
namespace
{

// Far beyond any window, yet safe to turn into pixels: a coordinate past it
// is taken for a broken description and ignored.
constexpr CCoord kMaxCoordinate = 1000000.;

bool isUsableOrigin(const CPoint& p)
{
    // Negative coordinates are allowed; a NaN fails the comparison and so is rejected.
    return std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate;
}

bool isUsableSize(const CPoint& p)
{
    // Example: (50, 20) passes, while (-1, 20) and (50, 2000000) fail.
    return p.x >= 0. && p.y >= 0. && p.x <= kMaxCoordinate && p.y <= kMaxCoordinate;
}

} // namespace

IdStringPtr ViewCreator::getViewName() const
{
    return kCView;
}

IdStringPtr ViewCreator::getBaseViewName() const
{
    return nullptr;
}

UTF8StringPtr ViewCreator::getDisplayName() const
{
    return "View";
}

CView* ViewCreator::create(const UIAttributes&, const IUIDescription*) const
{
    // Starts as an empty rectangle at 0, 0; the origin and size attributes give it its extent.
    return new CView(CRect(0, 0, 0, 0));
}

bool ViewCreator::apply(CView* view, const UIAttributes& attributes,
                        const IUIDescription* description) const
{
    if (view == nullptr)
        return false;
    // "origin" moves the view and keeps its size; "size" keeps its origin.
    CPoint p;
    // Origin is applied before size, so when both are given the view ends up at the new origin
    // with the new size.
    if (attributes.getPointAttribute(kAttrOrigin, p) && isUsableOrigin(p))
    {
        CRect r = view->getViewSize();
        r.moveTo(p);
        view->setViewSize(r, false);
        // The mouseable area is kept equal to the new view rectangle.
        view->setMouseableArea(r);
    }
    if (attributes.getPointAttribute(kAttrSize, p) && isUsableSize(p))
    {
        CRect r = view->getViewSize();
        r.setSize(p);
        view->setViewSize(r, false);
        view->setMouseableArea(r);
    }
    double opacity = 1.;
    // An infinite or NaN opacity is ignored; finite values are clamped, so 1.5 becomes 1 and -0.2
    // becomes 0.
    if (attributes.getDoubleAttribute(kAttrOpacity, opacity) && std::isfinite(opacity))
        view->setAlphaValue(static_cast<float>(std::clamp(opacity, 0., 1.)));
    bool flag = false;
    if (attributes.getBooleanAttribute(kAttrTransparent, flag))
        view->setTransparency(flag);
    if (attributes.getBooleanAttribute(kAttrMouseEnabled, flag))
        view->setMouseEnabled(flag);
    if (attributes.getBooleanAttribute(kAttrWantsFocus, flag))
        view->setWantsFocus(flag);
    CBitmap* bitmap = nullptr;
    // Bitmap names are resolved through the description; with no description, both bitmaps are
    // left untouched.
    if (description &&
        stringToBitmap(attributes.getAttributeValue(kAttrBitmap), bitmap, description))
        view->setBackground(bitmap);
    if (description &&
        stringToBitmap(attributes.getAttributeValue(kAttrDisabledBitmap), bitmap, description))
        view->setDisabledBackground(bitmap);
    return true;
}

bool ViewCreator::getAttributeNames(StringList& attributeNames) const
{
    for (const auto* name :
         {&kAttrOrigin, &kAttrSize, &kAttrOpacity, &kAttrTransparent, &kAttrMouseEnabled,
          &kAttrWantsFocus, &kAttrBitmap, &kAttrDisabledBitmap})
        attributeNames.push_back(*name);
    return true;
}

auto ViewCreator::getAttributeType(const string& attributeName) const -> AttrType
{
    if (attributeName == kAttrOrigin || attributeName == kAttrSize)
        return kPointType;
    if (attributeName == kAttrOpacity)
        return kFloatType;
    if (attributeName == kAttrTransparent || attributeName == kAttrMouseEnabled ||
        attributeName == kAttrWantsFocus)
        return kBooleanType;
    if (attributeName == kAttrBitmap || attributeName == kAttrDisabledBitmap)
        return kBitmapType;
    return kUnknownType;
}

bool ViewCreator::getAttributeValue(CView* view, const string& attributeName, string& stringValue,
                                    const IUIDescription* desc) const
{
    if (view == nullptr)
        return false;
    // The rectangle is read once and serves both the origin (its top-left corner) and the size.
    const CRect& r = view->getViewSize();
    if (attributeName == kAttrOrigin)
        stringValue = UIAttributes::pointToString(CPoint(r.left, r.top));
    else if (attributeName == kAttrSize)
        stringValue = UIAttributes::pointToString(r.getSize());
    else if (attributeName == kAttrOpacity)
        stringValue = UIAttributes::doubleToString(view->getAlphaValue());
    else if (attributeName == kAttrTransparent)
        stringValue = UIAttributes::boolToString(view->getTransparency());
    else if (attributeName == kAttrMouseEnabled)
        stringValue = UIAttributes::boolToString(view->getMouseEnabled());
    else if (attributeName == kAttrWantsFocus)
        stringValue = UIAttributes::boolToString(view->wantsFocus());
    else if (attributeName == kAttrBitmap)
        return bitmapToString(view->getBackground(), stringValue, desc);
    else if (attributeName == kAttrDisabledBitmap)
        return bitmapToString(view->getDisabledBackground(), stringValue, desc);
    else
        return false;
    return true;
}

bool ViewCreator::getAttributeValueRange(const string& attributeName, double& minValue,
                                         double& maxValue) const
{
    // Only opacity has a range, and it matches the clamp applied in apply.
    if (attributeName != kAttrOpacity)
        return false;
    minValue = 0.;
    maxValue = 1.;
    return true;
}

} // namespace UIViewCreator
} // namespace VSTGUI
