/*
 * Describes CViewContainer to the UI description layer. It creates an empty 100 by 100 container,
 * applies a background colour and its draw style, reads both back as strings, and lists the style
 * names. Views are recognised through asViewContainer, so any view that answers with a container
 * is handled. The draw style is stored by name, and a name's position in kDrawStyleNames is its
 * CDrawStyle value; this ties apply, getAttributeValue and getPossibleListValues to that order.
 */
#include "viewcontainercreator.h"

#include "../../lib/cviewcontainer.h"
#include "../detail/uiviewcreatorattributes.h"
#include "../uiattributes.h"
#include "../uiviewcreator.h"

namespace VSTGUI
{
namespace UIViewCreator
{
namespace
{

// The draw styles in the order of CDrawStyle.
const std::string kDrawStyleNames[] = {"stroked", "filled", "filled and stroked"};

} // namespace

IdStringPtr ViewContainerCreator::getViewName() const
{
    return kCViewContainer;
}

IdStringPtr ViewContainerCreator::getBaseViewName() const
{
    return kCView;
}

UTF8StringPtr ViewContainerCreator::getDisplayName() const
{
    return "View Container";
}

CView* ViewContainerCreator::create(const UIAttributes&, const IUIDescription*) const
{
    return new CViewContainer(CRect(0, 0, 100, 100));
}

bool ViewContainerCreator::apply(CView* view, const UIAttributes& attributes,
                                 const IUIDescription* description) const
{
    // The null check comes first because asViewContainer is called on the view; a view that is not
    // a container makes apply answer false.
    auto* container = view ? view->asViewContainer() : nullptr;
    if (container == nullptr)
        return false;
    CColor color;
    // The colour is set only when the attribute converts; otherwise the container keeps its
    // current colour.
    if (stringToColor(attributes.getAttributeValue(kAttrBackgroundColor), color, description))
        container->setBackgroundColor(color);
    if (const auto* style = attributes.getAttributeValue(kAttrBackgroundColorDrawStyle))
    {
        // An unknown style name leaves the draw style unchanged; the names differ, so at most one
        // matches.
        for (int32_t i = 0; i < 3; ++i)
        {
            if (*style == kDrawStyleNames[i])
                container->setBackgroundColorDrawStyle(static_cast<CDrawStyle>(i));
        }
    }
    return true;
}

bool ViewContainerCreator::getAttributeNames(StringList& attributeNames) const
{
    attributeNames.push_back(kAttrBackgroundColor);
    attributeNames.push_back(kAttrBackgroundColorDrawStyle);
    return true;
}

auto ViewContainerCreator::getAttributeType(const string& attributeName) const -> AttrType
{
    if (attributeName == kAttrBackgroundColor)
        return kColorType;
    if (attributeName == kAttrBackgroundColorDrawStyle)
        return kListType;
    return kUnknownType;
}

bool ViewContainerCreator::getAttributeValue(CView* view, const string& attributeName,
                                             string& stringValue, const IUIDescription* desc) const
{
    auto* container = view ? view->asViewContainer() : nullptr;
    if (container == nullptr)
        return false;
    if (attributeName == kAttrBackgroundColor)
        return colorToString(container->getBackgroundColor(), stringValue, desc);
    if (attributeName == kAttrBackgroundColorDrawStyle)
    {
        const auto style = static_cast<int32_t>(container->getBackgroundColorDrawStyle());
        // Values outside 0 to 2 answer false instead of indexing past the three names.
        if (style < 0 || style > 2)
            return false;
        stringValue = kDrawStyleNames[style];
        return true;
    }
    return false;
}

bool ViewContainerCreator::getPossibleListValues(const string& attributeName,
                                                 ConstStringPtrList& values) const
{
    if (attributeName != kAttrBackgroundColorDrawStyle)
        return false;
    // The name table has static storage, so the pushed pointers outlive this call.
    for (const auto& name : kDrawStyleNames)
        values.push_back(&name);
    return true;
}

} // namespace UIViewCreator
} // namespace VSTGUI
