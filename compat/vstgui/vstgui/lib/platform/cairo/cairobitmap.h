// A bitmap held in a cairo image surface (ARGB32, premultiplied).
#pragma once

#include "../iplatformbitmap.h"
#include <cairo.h>
#include <string>

namespace VSTGUI
{
namespace Cairo
{

class Bitmap : public IPlatformBitmap
{
public:
    /** takes over the caller's reference of surface */
    explicit Bitmap(cairo_surface_t* surface);
    ~Bitmap() noexcept override;

    CPoint getSize() const override;
    double getScaleFactor() const override { return scaleFactor; }
    void setScaleFactor(double factor) override { scaleFactor = factor; }
    bool readPixel(uint32_t x, uint32_t y, CColor& color) const override;

    cairo_surface_t* getSurface() const { return surface; }

    /** an empty bitmap of width x height pixels; null when it cannot be made */
    static PlatformBitmapPtr create(int32_t width, int32_t height);
    /** the PNG file at path; null when it is missing or not a readable PNG */
    static PlatformBitmapPtr loadPNG(const std::string& path);
    static PlatformBitmapPtr loadPNG(const void* data, uint32_t size);

private:
    cairo_surface_t* surface;
    double scaleFactor{1.};
};

} // namespace Cairo
} // namespace VSTGUI
