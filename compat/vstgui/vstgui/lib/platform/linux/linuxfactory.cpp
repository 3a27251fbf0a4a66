#include "linuxfactory.h"
#include "../../cresourcedescription.h"
#include "../cairo/cairobitmap.h"
#include "../cairo/cairodrawdevice.h"
#include <chrono>
#include <cmath>
#include <cstdio>

namespace VSTGUI
{
namespace
{

// A resource name must stay inside the resource folder: no absolute path,
// no ".." component, no empty name.
bool isSafeResourceName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        auto end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

cairo_status_t appendToBuffer(void* closure, const unsigned char* data, unsigned int length)
{
    auto buffer = static_cast<PNGBitmapBuffer*>(closure);
    buffer->insert(buffer->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

LinuxFactory::LinuxFactory(void* soHandle) : soHandle(soHandle) {}

LinuxFactory::~LinuxFactory() noexcept = default;

void LinuxFactory::setResourcePath(const std::string& path) const noexcept
{
    resourcePath = path;
}

std::string LinuxFactory::getResourcePath() const noexcept
{
    return resourcePath;
}

void LinuxFactory::setWindowMaker(WindowMaker maker) const noexcept
{
    windowMaker = std::move(maker);
}

uint64_t LinuxFactory::getTicks() const noexcept
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

PlatformWindowPtr LinuxFactory::createWindow(PlatformType parentType) const noexcept
{
    if (!windowMaker)
        return nullptr;
    return windowMaker(parentType);
}

PlatformBitmapPtr LinuxFactory::createBitmap(const CPoint& size) const noexcept
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 1. || size.y < 1. ||
        size.x > 1e6 || size.y > 1e6)
        return nullptr;
    return Cairo::Bitmap::create(static_cast<int32_t>(std::ceil(size.x)),
                                 static_cast<int32_t>(std::ceil(size.y)));
}

PlatformBitmapPtr LinuxFactory::createBitmap(const CResourceDescription& desc) const noexcept
{
    std::string name;
    if (desc.type == CResourceDescription::kStringType && desc.u.name)
        name = desc.u.name;
    else if (desc.type == CResourceDescription::kIntegerType && desc.u.id >= 0)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "bmp%05d.png", static_cast<int>(desc.u.id));
        name = buffer;
    }
    if (!isSafeResourceName(name) || resourcePath.empty())
        return nullptr;
    std::string path = resourcePath;
    if (path.back() != '/')
        path += '/';
    return Cairo::Bitmap::loadPNG(path + name);
}

PlatformBitmapPtr LinuxFactory::createBitmapFromPath(UTF8StringPtr absolutePath) const noexcept
{
    if (!absolutePath)
        return nullptr;
    return Cairo::Bitmap::loadPNG(std::string(absolutePath));
}

PlatformBitmapPtr LinuxFactory::createBitmapFromMemory(const void* ptr,
                                                       uint32_t memSize) const noexcept
{
    return Cairo::Bitmap::loadPNG(ptr, memSize);
}

PNGBitmapBuffer
LinuxFactory::createBitmapMemoryPNGRepresentation(const PlatformBitmapPtr& bitmap) const noexcept
{
    PNGBitmapBuffer buffer;
    if (auto cairoBitmap = bitmap.cast<Cairo::Bitmap>())
    {
        if (cairo_surface_write_to_png_stream(cairoBitmap->getSurface(), appendToBuffer, &buffer) !=
            CAIRO_STATUS_SUCCESS)
            buffer.clear();
    }
    return buffer;
}

std::unique_ptr<IDrawDevice>
LinuxFactory::createBitmapDrawDevice(const PlatformBitmapPtr& bitmap) const noexcept
{
    if (auto cairoBitmap = bitmap.cast<Cairo::Bitmap>())
        return std::make_unique<Cairo::DrawDevice>(cairoBitmap->getSurface());
    return nullptr;
}

} // namespace VSTGUI
