/*
 * Holds the checks every factory runs before loading or making a bitmap: which file a resource
 * description names, whether a name stays inside the resource folder, and a bounded pixel size.
 */
#include "resourcebitmap.h"

#include "../../cresourcedescription.h"

#include <cmath>
#include <cstdio>

namespace VSTGUI
{
namespace ResourceBitmap
{

#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

std::string fileName(const CResourceDescription& desc)
{
    if (desc.type == CResourceDescription::kStringType && desc.u.name)
        return desc.u.name;
    if (desc.type == CResourceDescription::kIntegerType && desc.u.id >= 0)
    {
        char buffer[32];
        // Ids are zero-padded to five digits: 42 gives bmp00042.png.
        std::snprintf(buffer, sizeof(buffer), "bmp%05d.png", static_cast<int>(desc.u.id));
        return buffer;
    }
    return {};
}

bool isSafeName(const std::string& name)
{
    // A leading separator makes the path absolute, and an embedded NUL would cut the name short in
    // any C call.
    if (name.empty() || std::string(kSeparators).find(name.front()) != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
#if defined(_WIN32)
    if (name.find(':') != std::string::npos)
        return false;
#endif
    size_t start = 0;
    // The loop runs up to start == size, so an empty last component is checked too; "a/.." splits
    // into "a" and "..", which is refused.
    while (start <= name.size())
    {
        auto end = name.find_first_of(kSeparators, start);
        if (end == std::string::npos)
            end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool pixelSize(const CPoint& size, int32_t& width, int32_t& height)
{
    // NaN, infinite, below 1 or above a million is refused before the casts, so they cannot
    // overflow. Example: 2.1 by 3 gives 3 by 3.
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 1. || size.y < 1. ||
        size.x > 1e6 || size.y > 1e6)
        return false;
    width = static_cast<int32_t>(std::ceil(size.x));
    height = static_cast<int32_t>(std::ceil(size.y));
    return true;
}

} // namespace ResourceBitmap
} // namespace VSTGUI
