// The interface through which the view factory creates views by class name
// and applies, reads and describes their UI-description attributes.
#pragma once

#include "../lib/vstguifwd.h"

#include <list>
#include <string>

namespace VSTGUI
{
class IUIDescription;
class UIAttributes;

class IViewCreator
{
public:
    using string = std::string;
    using StringList = std::list<string>;
    using ConstStringPtrList = std::list<const string*>;

    virtual ~IViewCreator() noexcept = default;

    enum AttrType
    {
        kUnknownType,
        kBooleanType,
        kIntegerType,
        kFloatType,
        kStringType,
        kColorType,
        kFontType,
        kBitmapType,
        kPointType,
        kRectType,
        kTagType,
        kListType,
        kGradientType
    };

    virtual IdStringPtr getViewName() const = 0;
    virtual IdStringPtr getBaseViewName() const = 0;
    virtual CView* create(const UIAttributes& attributes,
                          const IUIDescription* description) const = 0;
    virtual bool apply(CView* view, const UIAttributes& attributes,
                       const IUIDescription* description) const = 0;
    virtual bool getAttributeNames(StringList& attributeNames) const = 0;
    virtual AttrType getAttributeType(const string& attributeName) const = 0;
    virtual bool getAttributeValue(CView* view, const string& attributeName, string& stringValue,
                                   const IUIDescription* desc) const = 0;
    // Optional: the choices of a list-type attribute.
    virtual bool getPossibleListValues(const string& attributeName,
                                       ConstStringPtrList& values) const = 0;
    // Optional: the range of a numeric attribute.
    virtual bool getAttributeValueRange(const string& attributeName, double& minValue,
                                        double& maxValue) const = 0;
    // Optional: a name for people; the view name by default.
    virtual UTF8StringPtr getDisplayName() const = 0;
};

// Default answers for the optional operations, so a creator implements only
// what its view has.
class ViewCreatorAdapter : public IViewCreator
{
public:
    bool apply(CView*, const UIAttributes&, const IUIDescription*) const override { return true; }
    bool getAttributeNames(StringList&) const override { return true; }
    AttrType getAttributeType(const string&) const override { return kUnknownType; }
    bool getAttributeValue(CView*, const string&, string&, const IUIDescription*) const override
    {
        return false;
    }
    bool getPossibleListValues(const string&, ConstStringPtrList&) const override { return false; }
    bool getAttributeValueRange(const string&, double&, double&) const override { return false; }
    UTF8StringPtr getDisplayName() const override { return getViewName(); }
};

} // namespace VSTGUI
