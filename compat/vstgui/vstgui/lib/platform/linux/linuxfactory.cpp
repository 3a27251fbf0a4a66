/*
 * Implements the Linux platform factory on top of cairo. Bitmaps are cairo surfaces that are
 * created blank, loaded from PNG files or memory, and written back to PNG in memory. Draw devices
 * wrap a bitmap's surface. Resource bitmaps resolve against a folder set with setResourcePath, and
 * windows come only from a maker installed with setWindowMaker, so both setters must run before
 * the calls that need them.
 */
#include "linuxfactory.h"
#include "../../cresourcedescription.h"
#include "../cairo/cairobitmap.h"
#include "../cairo/cairodrawdevice.h"
#include "../common/resourcebitmap.h"
#include <chrono>
#include <cmath>
#include <cstdio>

namespace VSTGUI
{
namespace
{

// Cairo's PNG stream writer calls this once per chunk. Each chunk is appended to the buffer passed
// as closure, and success is always returned so the write runs to its end.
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
    // Milliseconds on the steady clock, so ticks never jump back when the wall clock is changed.
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

PlatformWindowPtr LinuxFactory::createWindow(PlatformType parentType) const noexcept
{
    // With no maker installed, no window can be made.
    if (!windowMaker)
        return nullptr;
    return windowMaker(parentType);
}

PlatformBitmapPtr LinuxFactory::createBitmap(const CPoint& size) const noexcept
{
    int32_t width = 0;
    int32_t height = 0;
    // pixelSize decides the integer pixel size; when it rejects the size, no bitmap is made.
    if (!ResourceBitmap::pixelSize(size, width, height))
        return nullptr;
    return Cairo::Bitmap::create(width, height);
}

PlatformBitmapPtr LinuxFactory::createBitmap(const CResourceDescription& desc) const noexcept
{
    const std::string name = ResourceBitmap::fileName(desc);
    // The empty-path test also keeps path.back() below from reading an empty string.
    if (!ResourceBitmap::isSafeName(name) || resourcePath.empty())
        return nullptr;
    std::string path = resourcePath;
    // A folder of "/res" and a name of "knob.png" give "/res/knob.png"; a trailing slash is not
    // doubled.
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
    // Only cairo bitmaps can be written, so any other kind gives an empty buffer. A failed write
    // also drops whatever was appended so far.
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

bool LinuxFactory::getAllFontFamilies(const FontFamilyCallback& callback) const noexcept
{
    return Cairo::forEachFontFamily(callback);
}

} // namespace VSTGUI
