// Reading a UI description's files from the library's resource folder.
#pragma once

#include "../../lib/vstguibase.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI
{
class CBitmap;
class UIAttributes;

namespace Detail
{

// The file called name in the resource folder, or name itself when it is an
// absolute path. False for anything but a readable regular file of at most
// maxSize bytes.
bool readResourceFile(const std::string& name, size_t maxSize, std::vector<char>& text);

// The bitmap a "bitmap" entry describes (its "path", the scale its file name
// gives, and its multi-frame layout): null without a path, one without
// pixels when the path is refused or the image cannot be read.
SharedPointer<CBitmap>
loadResourceBitmap(const UIAttributes& attributes,
                   const std::function<bool(const std::string&)>& pathIsSafe);

} // namespace Detail
} // namespace VSTGUI
