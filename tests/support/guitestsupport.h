// What GUI tests need of the platform layer, the same on Linux and
// Windows: the library's resource folder, PNG files of coloured
// rectangles written by the platform's own encoder (cairo, WIC), the font
// files text is drawn from, and a maker of the windows frames open in.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/platform/platformfactory.h"

#include <functional>
#include <string>
#include <vector>

namespace FenrowTest
{

/** a rectangle of pixels in one colour */
struct Fill
{
    VSTGUI::CColor color;
    int x, y, width, height;
};

/** writes a PNG of width x height pixels, transparent but for the fills
 *  (each sets its pixels, later ones over earlier ones); a failure is a
 *  test failure */
void writeFillsPNG(const std::string& path, int width, int height, const std::vector<Fill>& fills);

/** the folder the library reads bitmaps, fonts and descriptions from */
std::string libraryResourcePath();
void setLibraryResourcePath(const std::string& path);

/** the file the library draws a font from; empty when unknown */
std::string libraryFontFile(const VSTGUI::CFontDesc& font);

/** installs the maker of the platform windows frames open in */
void setLibraryWindowMaker(std::function<VSTGUI::PlatformWindowPtr(VSTGUI::PlatformType)> maker);

} // namespace FenrowTest
