/*
 * Declares the creator that lets UI descriptions build and edit CTextLabel views. Each override
 * answers one question the description layer asks about that view class: its names, a new
 * instance, applying and reading attributes, and the list choices for the truncate mode.
 */
#pragma once

#include "../iviewcreator.h"

namespace VSTGUI
{
namespace UIViewCreator
{

// "CTextLabel": a parameter display with a fixed title.
struct TextLabelCreator : ViewCreatorAdapter
{
    IdStringPtr getViewName() const override;
    IdStringPtr getBaseViewName() const override;
    UTF8StringPtr getDisplayName() const override;
    CView* create(const UIAttributes& attributes, const IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes,
               const IUIDescription* description) const override;
    bool getAttributeNames(StringList& attributeNames) const override;
    AttrType getAttributeType(const string& attributeName) const override;
    bool getAttributeValue(CView* view, const string& attributeName, string& stringValue,
                           const IUIDescription* desc) const override;
    bool getPossibleListValues(const string& attributeName,
                               ConstStringPtrList& values) const override;
};

} // namespace UIViewCreator
} // namespace VSTGUI
