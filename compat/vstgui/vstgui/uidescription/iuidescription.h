// What view creators and controllers may ask of a UI description.
#pragma once

#include "../lib/vstguifwd.h"

#include <list>
#include <string>

namespace VSTGUI
{
class IController;
class IViewFactory;
class UIAttributes;

class IUIDescription
{
public:
    virtual ~IUIDescription() noexcept = default;

    // Takes a template name, of the kind collectTemplateViewNames lists, and the controller to
    // consult while building.
    virtual CView* createView(UTF8StringPtr name, IController* controller) const = 0;

    virtual CBitmap* getBitmap(UTF8StringPtr name) const = 0;
    virtual CFontRef getFont(UTF8StringPtr name) const = 0;
    // Only getColor reports through a bool and an out parameter, since a CColor value has no null
    // to signal an unknown name, while getBitmap and getFont return their result directly.
    virtual bool getColor(UTF8StringPtr name, CColor& color) const = 0;
    virtual int32_t getTagForName(UTF8StringPtr name) const = 0;
    virtual IControlListener* getControlListener(UTF8StringPtr name) const = 0;
    virtual IController* getController() const = 0;

    // The lookups go the other way, from a value back to the name the description gives it.
    virtual UTF8StringPtr lookupColorName(const CColor& color) const = 0;
    virtual UTF8StringPtr lookupFontName(const CFontRef font) const = 0;
    virtual UTF8StringPtr lookupBitmapName(const CBitmap* bitmap) const = 0;
    virtual UTF8StringPtr lookupControlTagName(const int32_t tag) const = 0;

    virtual bool getVariable(UTF8StringPtr name, double& value) const = 0;
    virtual bool getVariable(UTF8StringPtr name, std::string& value) const = 0;

    // The collectors fill lists of pointers, not copies, so each pointer is only as valid as the
    // string it points at.
    virtual void collectTemplateViewNames(std::list<const std::string*>& names) const = 0;
    virtual void collectColorNames(std::list<const std::string*>& names) const = 0;
    virtual void collectFontNames(std::list<const std::string*>& names) const = 0;
    virtual void collectBitmapNames(std::list<const std::string*>& names) const = 0;
    virtual void collectControlTagNames(std::list<const std::string*>& names) const = 0;

    virtual const IViewFactory* getViewFactory() const = 0;

    // Unlike the rest, setCustomAttributes is not const, and getCustomAttributes hands out a
    // non-const pointer.
    virtual bool setCustomAttributes(UTF8StringPtr name, UIAttributes* attr) = 0;
    virtual UIAttributes* getCustomAttributes(UTF8StringPtr name) const = 0;

    static IdStringPtr kCustomViewName;
};

} // namespace VSTGUI
