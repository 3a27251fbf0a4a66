// What a UI description needs of a view factory.
#pragma once

#include "../lib/vstguifwd.h"

namespace VSTGUI
{
class IUIDescription;
class UIAttributes;

class IViewFactory
{
public:
    virtual ~IViewFactory() noexcept = default;

    virtual CView* createView(const UIAttributes& attributes,
                              const IUIDescription* description) const = 0;
    // Works on a view that already exists, so attributes can be applied again after createView.
    virtual bool applyAttributeValues(CView* view, const UIAttributes& attributes,
                                      const IUIDescription* desc) const = 0;
    virtual bool applyCustomViewAttributeValues(CView* customView, IdStringPtr baseViewName,
                                                const UIAttributes& attributes,
                                                const IUIDescription* desc) const = 0;
    // Goes from a made view back to its class name, the reverse of createView.
    virtual IdStringPtr getViewName(CView* view) const = 0;
};

} // namespace VSTGUI
