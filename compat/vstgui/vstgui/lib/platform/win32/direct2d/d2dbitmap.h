// A bitmap held as a WIC bitmap in premultiplied 32-bit BGRA, the form
// Direct2D draws from; PNG files are decoded and encoded through WIC.
#pragma once

#include "../../iplatformbitmap.h"
#include "../comptr.h"
#include "d2dobjects.h"

#include <cstdint>
#include <string>
#include <vector>

struct IWICBitmap;
struct IWICImagingFactory;

namespace VSTGUI
{

class D2DBitmap : public IPlatformBitmap
{
public:
    explicit D2DBitmap(COM::Ptr<IWICBitmap> bitmap);
    ~D2DBitmap() noexcept override;

    CPoint getSize() const override;
    double getScaleFactor() const override { return scaleFactor; }
    void setScaleFactor(double factor) override { scaleFactor = factor; }
    bool readPixel(uint32_t x, uint32_t y, CColor& color) const override;

    IWICBitmap* getBitmap() const { return bitmap.get(); }

    /** an empty (transparent) bitmap; null when it cannot be made */
    static PlatformBitmapPtr create(IWICImagingFactory* factory, int32_t width, int32_t height);
    /** the PNG file at a UTF-8 path; null when it is missing or no readable PNG */
    static PlatformBitmapPtr loadPNG(IWICImagingFactory* factory, const std::string& path);
    static PlatformBitmapPtr loadPNG(IWICImagingFactory* factory, const void* data, uint32_t size);
    /** the bitmap as a PNG file's bytes; empty on failure */
    std::vector<uint8_t> encodePNG(IWICImagingFactory* factory) const;

private:
    D2DObjects::Counted<IWICBitmap, D2DObjects::Kind::WICBitmap> bitmap;
    double scaleFactor{1.};
};

} // namespace VSTGUI
