// The controller a UI description consults while it builds views: tag names,
// listeners, custom views and the last word on each view made.
#pragma once

#include "../lib/controls/icontrollistener.h"
#include "../lib/vstguifwd.h"

namespace VSTGUI
{
class UIAttributes;
class IUIDescription;

class IController : public IControlListener
{
public:
    virtual int32_t getTagForName(UTF8StringPtr /*name*/, int32_t registeredTag) const
    {
        return registeredTag;
    }
    virtual IControlListener* getControlListener(UTF8StringPtr /*controlTagName*/) { return this; }
    virtual CView* createView(const UIAttributes& /*attributes*/,
                              const IUIDescription* /*description*/)
    {
        return nullptr;
    }
    virtual CView* verifyView(CView* view, const UIAttributes& /*attributes*/,
                              const IUIDescription* /*description*/)
    {
        return view;
    }
    virtual IController* createSubController(UTF8StringPtr /*name*/,
                                             const IUIDescription* /*description*/)
    {
        return nullptr;
    }
};

} // namespace VSTGUI
