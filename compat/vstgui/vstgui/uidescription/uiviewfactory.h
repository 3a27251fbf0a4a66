// The view factory: a registry of view creators by class name, and view
// creation from UI-description attributes through them.
#pragma once

#include "../lib/vstguifwd.h"
#include "iuidescription.h"
#include "iviewcreator.h"
#include "iviewfactory.h"

#include <list>
#include <string>
#include <utility>

namespace VSTGUI
{

class UIViewFactory : public NonAtomicReferenceCounted, public IViewFactory
{
public:
    UIViewFactory() = default;
    ~UIViewFactory() noexcept override = default;

    // IViewFactory
    CView* createView(const UIAttributes& attributes,
                      const IUIDescription* description) const override;
    bool applyAttributeValues(CView* view, const UIAttributes& attributes,
                              const IUIDescription* desc) const override;
    bool applyCustomViewAttributeValues(CView* customView, IdStringPtr baseViewName,
                                        const UIAttributes& attributes,
                                        const IUIDescription* desc) const override;
    IdStringPtr getViewName(CView* view) const override;

    // The registry is shared by every factory; a creator must outlive its
    // registration. Registering a name again replaces the earlier creator.
    static void registerViewCreator(const IViewCreator& viewCreator);
    static void unregisterViewCreator(const IViewCreator& viewCreator);

    using StringPtrList = std::list<const std::string*>;
    using StringList = std::list<std::string>;
    using ViewAndDisplayNameList = std::list<std::pair<const std::string*, const std::string>>;

    // Reading a view back through the creators of its class chain.
    bool getAttributeNamesForView(CView* view, StringList& attributeNames) const;
    bool getAttributeValue(CView* view, const std::string& attributeName, std::string& stringValue,
                           const IUIDescription* desc) const;
    IViewCreator::AttrType getAttributeType(CView* view, const std::string& attributeName) const;
    void collectRegisteredViewNames(StringPtrList& viewNames,
                                    IdStringPtr baseClassNameFilter = nullptr) const;
    bool getAttributesForView(CView* view, const IUIDescription* desc, UIAttributes& attr) const;
    bool getPossibleAttributeListValues(CView* view, const std::string& attributeName,
                                        StringPtrList& values) const;
    bool getAttributeValueRange(CView* view, const std::string& attributeName, double& minValue,
                                double& maxValue) const;
    UTF8StringPtr getViewDisplayName(CView* view) const;

protected:
    CView* createViewByName(const std::string* className, const UIAttributes& attributes,
                            const IUIDescription* description) const;
};

} // namespace VSTGUI
