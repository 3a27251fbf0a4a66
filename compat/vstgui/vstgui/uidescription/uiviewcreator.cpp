/*
 * Turns attribute texts into colours and bitmaps and back, asking the description for names when
 * one is given and falling back to hexadecimal colour text without it. It also hands out the
 * library's stock view creators, which are function-local statics.
 */
#include "uiviewcreator.h"

#include "../lib/cbitmap.h"
#include "../lib/ccolor.h"
#include "iuidescription.h"
#include "uidescription.h"
#include "viewcreator/animknobcreator.h"
#include "viewcreator/controlcreator.h"
#include "viewcreator/paramdisplaycreator.h"
#include "viewcreator/textlabelcreator.h"
#include "viewcreator/viewcontainercreator.h"
#include "viewcreator/viewcreator.h"

#include <cstdio>

namespace VSTGUI
{
namespace UIViewCreator
{

bool stringToColor(const std::string* value, CColor& color, const IUIDescription* desc)
{
    if (value == nullptr)
        return false;
    // An empty attribute counts as set, unlike a missing one: it yields transparent and reports
    // success.
    if (value->empty())
    {
        color = kTransparentCColor;
        return true;
    }
    // Without a description only the "#rrggbb(aa)" form can be read.
    return desc ? desc->getColor(value->c_str(), color) : UIDescription::parseColor(*value, color);
}

bool colorToString(const CColor& color, std::string& string, const IUIDescription* desc)
{
    if (desc)
    {
        if (const UTF8StringPtr name = desc->lookupColorName(color))
        {
            string = name;
            return true;
        }
    }
    // Nine characters plus the terminator: (255, 128, 0, 255) with no name in the description
    // becomes "#ff8000ff".
    char text[10];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", color.red, color.green, color.blue,
                  color.alpha);
    string = text;
    return true;
}

bool stringToBitmap(const std::string* value, CBitmap*& bitmap, const IUIDescription* desc)
{
    if (value == nullptr)
        return false;
    // With no description or an empty text the bitmap becomes null, and true still tells the
    // caller to apply that result.
    bitmap = value->empty() || desc == nullptr ? nullptr : desc->getBitmap(value->c_str());
    return true;
}

bool bitmapToString(CBitmap* bitmap, std::string& string, const IUIDescription* desc)
{
    // A bitmap the description has no name for has no text form, so the attribute is reported as
    // absent.
    const UTF8StringPtr name = bitmap && desc ? desc->lookupBitmapName(bitmap) : nullptr;
    if (name == nullptr)
        return false;
    string = name;
    return true;
}

void forEachStockCreator(void (*visit)(const IViewCreator&))
{
    // Function-local statics are built on the first call and live until the program exits, so the
    // registry may keep plain pointers to them.
    static const ViewCreator view;
    static const ViewContainerCreator viewContainer;
    static const ControlCreator control;
    static const ParamDisplayCreator paramDisplay;
    static const TextLabelCreator textLabel;
    static const AnimKnobCreator animKnob;
    for (const IViewCreator* creator : std::initializer_list<const IViewCreator*>{
             &view, &viewContainer, &control, &paramDisplay, &textLabel, &animKnob})
        visit(*creator);
}

} // namespace UIViewCreator
} // namespace VSTGUI
