// What every platform factory does alike before it makes or loads a bitmap.
#pragma once

#include "../../cpoint.h"
#include "../../vstguifwd.h"

#include <string>

namespace VSTGUI
{
namespace ResourceBitmap
{

/** the file a resource description names: its name, or "bmp%05d.png" for
 *  a number of 0 or more; empty for anything else */
std::string fileName(const CResourceDescription& desc);

/** whether a name stays inside the resource folder: not empty, not
 *  absolute, no ".." component (on Windows no drive either, and the
 *  backslash separates too) */
bool isSafeName(const std::string& name);

/** the pixels of a new bitmap of size, rounded up; false for a size no
 *  bitmap may have */
bool pixelSize(const CPoint& size, int32_t& width, int32_t& height);

} // namespace ResourceBitmap
} // namespace VSTGUI
