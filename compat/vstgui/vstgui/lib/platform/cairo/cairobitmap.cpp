/*
 * Wraps cairo image surfaces as platform bitmaps. Each way of making one (empty, PNG file, PNG in
 * memory) ends in adopt, which drops failed or empty surfaces and redraws other pixel formats into
 * ARGB32. readPixel can therefore assume four bytes of premultiplied ARGB per pixel. A Bitmap owns
 * one surface reference and destroys it in its destructor.
 */
#include "cairobitmap.h"
#include "../../ccolor.h"
#include <cstring>

namespace VSTGUI
{
namespace Cairo
{
namespace
{

// Image sizes beyond this are refused rather than allocated.
constexpr int32_t kMaxDimension = 16384;

// Takes over the surface reference: it either hands it to a new Bitmap or destroys it, so the
// caller never destroys it afterwards.
PlatformBitmapPtr adopt(cairo_surface_t* surface)
{
    if (!surface)
        return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    {
        // draw foreign formats (RGB24, A8, ...) into ARGB32 so pixel reads agree
        auto converted =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                       cairo_image_surface_get_height(surface));
        auto cr = cairo_create(converted);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        // The converted surface goes through the same checks. The recursion ends after one step,
        // because it is already ARGB32.
        return adopt(converted);
    }
    return owned<IPlatformBitmap>(new Bitmap(surface));
}

struct MemoryReader
{
    const unsigned char* data;
    uint32_t size;
    uint32_t pos;
};

// cairo calls this repeatedly while decoding. Since pos never passes size, size - pos cannot wrap.
// For example, with size 100, pos 96 and a request for 8 bytes, it returns a read error and the
// load fails.
cairo_status_t readFromMemory(void* closure, unsigned char* out, unsigned int length)
{
    auto reader = static_cast<MemoryReader*>(closure);
    if (length > reader->size - reader->pos)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

Bitmap::Bitmap(cairo_surface_t* surface) : surface(surface) {}

Bitmap::~Bitmap() noexcept
{
    cairo_surface_destroy(surface);
}

CPoint Bitmap::getSize() const
{
    return {static_cast<CCoord>(cairo_image_surface_get_width(surface)),
            static_cast<CCoord>(cairo_image_surface_get_height(surface))};
}

bool Bitmap::readPixel(uint32_t x, uint32_t y, CColor& color) const
{
    const auto width = static_cast<uint32_t>(cairo_image_surface_get_width(surface));
    const auto height = static_cast<uint32_t>(cairo_image_surface_get_height(surface));
    if (x >= width || y >= height)
        return false;
    // Makes sure drawing still pending in cairo has reached the pixel memory before it is read.
    cairo_surface_flush(surface);
    const auto stride = cairo_image_surface_get_stride(surface);
    const auto row = cairo_image_surface_get_data(surface) + static_cast<size_t>(y) * stride;
    uint32_t pixel;
    // Reads one native-endian 32-bit word, so alpha is in the top byte and blue in the low byte on
    // any byte order.
    std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, sizeof(pixel));
    const uint32_t a = pixel >> 24;
    auto unpremultiply = [a](uint32_t c)
    { return static_cast<uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
    color = CColor(unpremultiply((pixel >> 16) & 0xFF), unpremultiply((pixel >> 8) & 0xFF),
                   unpremultiply(pixel & 0xFF), static_cast<uint8_t>(a));
    return true;
}

PlatformBitmapPtr Bitmap::create(int32_t width, int32_t height)
{
    // Rejects zero, negative and oversized dimensions before cairo allocates anything.
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return nullptr;
    return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

PlatformBitmapPtr Bitmap::loadPNG(const std::string& path)
{
    if (path.empty())
        return nullptr;
    return adopt(cairo_image_surface_create_from_png(path.c_str()));
}

PlatformBitmapPtr Bitmap::loadPNG(const void* data, uint32_t size)
{
    if (!data || size == 0)
        return nullptr;
    // Can live on the stack, because cairo reads the whole stream inside the call below.
    MemoryReader reader{static_cast<const unsigned char*>(data), size, 0};
    return adopt(cairo_image_surface_create_from_png_stream(readFromMemory, &reader));
}

} // namespace Cairo
} // namespace VSTGUI
