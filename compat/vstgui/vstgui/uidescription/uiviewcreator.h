// Helpers the view creators share for attribute texts that name colours and
// bitmaps of the description, and the list of the library's own creators.
#pragma once

#include "../lib/vstguifwd.h"
#include "iviewcreator.h"

#include <string>

namespace VSTGUI
{
class IUIDescription;

namespace UIViewCreator
{

static const std::string strTrue = "true";
static const std::string strFalse = "false";

// A colour name of the description, or "#rrggbb(aa)" (all that can be read
// without a description); an empty text means transparent. False when value
// is null or names nothing.
bool stringToColor(const std::string* value, CColor& color, const IUIDescription* desc);
// The description's name for the colour, else "#rrggbbaa".
bool colorToString(const CColor& color, std::string& string, const IUIDescription* desc);
// A bitmap name of the description; an empty text means no bitmap.
bool stringToBitmap(const std::string* value, CBitmap*& bitmap, const IUIDescription* desc);
bool bitmapToString(CBitmap* bitmap, std::string& string, const IUIDescription* desc);

// Calls visit for each of the library's own creators (they live as long as
// the program); the view factory registers them on first use.
void forEachStockCreator(void (*visit)(const IViewCreator&));

} // namespace UIViewCreator
} // namespace VSTGUI
