/*
 * Loads a PNG into a cairo image surface and reads pixels straight from its buffer. A failed load
 * does not throw: cairo hands back a surface in an error state, so loaded() reports false, width()
 * and height() give 0 and at() gives transparent black. at() turns cairo's premultiplied words
 * into straight 0..255 channels, while sameArea() compares raw bytes.
 */
#include "panelimage.h"

#include <cmath>
#include <cstring>

namespace FenrowTest
{

PanelImage::PanelImage(const std::string& path)
    : surface(cairo_image_surface_create_from_png(path.c_str()))
{
}

bool PanelImage::loaded() const
{
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    // cairo reads an opaque PNG as RGB24, one with alpha as ARGB32
    const cairo_format_t format = cairo_image_surface_get_format(surface.get());
    // Only these two formats hold four bytes per pixel, which at() and sameArea() assume.
    return format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
}

int PanelImage::width() const
{
    return loaded() ? cairo_image_surface_get_width(surface.get()) : 0;
}

int PanelImage::height() const
{
    return loaded() ? cairo_image_surface_get_height(surface.get()) : 0;
}

Pixel PanelImage::at(double x, double y) const
{
    // floor rather than truncation, so -0.5 maps to -1 and falls outside instead of onto pixel 0.
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    if (!loaded() || px < 0 || py < 0 || px >= width() || py >= height())
        return {0., 0., 0., 0.};
    const unsigned char* row = cairo_image_surface_get_data(surface.get()) +
                               py * cairo_image_surface_get_stride(surface.get());
    uint32_t argb;
    std::memcpy(&argb, row + 4 * px, sizeof argb);
    const bool opaque = cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_RGB24;
    const double alpha = opaque ? 255. : (argb >> 24) & 0xff;
    const auto channel = [&](int shift)
    { return alpha > 0. ? ((argb >> shift) & 0xff) * 255. / alpha : 0.; };
    return {channel(16), channel(8), channel(0), alpha};
}

bool PanelImage::sameArea(int x0, int y0, int x1, int y1, int areaWidth, int areaHeight) const
{
    // There is no bounds or load check here, so callers pass rectangles inside a loaded image.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < areaHeight; ++y)
    {
        if (std::memcmp(data + (y0 + y) * stride + 4 * x0, data + (y1 + y) * stride + 4 * x1,
                        4 * static_cast<size_t>(areaWidth)) != 0)
            return false;
    }
    return true;
}

} // namespace FenrowTest
