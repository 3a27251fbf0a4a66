/*
 * Implements the header's platform hooks twice, once over Win32, Direct2D and WIC and once over
 * Linux and cairo, with _WIN32 choosing the branch at compile time. In each branch a local helper
 * casts the library's global platform factory to its concrete type. The resource path, font file
 * and window maker calls are forwarded to that factory. writeFillsPNG differs the most between the
 * two. On Windows it locks a bitmap made by the library, writes alpha-scaled blue, green, red,
 * alpha bytes by hand and asks the factory for PNG bytes to save. On Linux cairo paints the
 * rectangles and writes the file itself.
 */
#include "guitestsupport.h"

#if defined(_WIN32)
#include "vstgui/lib/platform/win32/direct2d/d2dbitmap.h"
#include "vstgui/lib/platform/win32/direct2d/d2dfonts.h"
#include "vstgui/lib/platform/win32/win32factory.h"
#include <windows.h>
#include <wincodec.h>
#else
#include "vstgui/lib/platform/cairo/cairodrawdevice.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include <cairo.h>
#endif

#include <gtest/gtest.h>

#include <fstream>

namespace FenrowTest
{

#if defined(_WIN32)

namespace
{

// The Windows branch needs the library's factory to be the Win32 one, because the cast's result is
// dereferenced without a check.
const VSTGUI::Win32Factory& platformFactory()
{
    return *VSTGUI::getPlatformFactory().asWin32Factory();
}

} // namespace

// Pixels written into a WIC bitmap of the library's, saved through its PNG
// encoder.
void writeFillsPNG(const std::string& path, int width, int height, const std::vector<Fill>& fills)
{
    // ASSERT_* returns from this void function on failure, so a failed cast, lock or encoding
    // leaves no file written.
    const auto& factory = VSTGUI::getPlatformFactory();
    const auto bitmap = factory.createBitmap(VSTGUI::CPoint(width, height));
    const auto d2dBitmap = bitmap.cast<VSTGUI::D2DBitmap>();
    ASSERT_TRUE(d2dBitmap);
    {
        // The lock covers the whole bitmap; the inner block ends before encoding, so the lock
        // object is gone before the factory reads the bitmap.
        const WICRect all{0, 0, width, height};
        VSTGUI::COM::Ptr<IWICBitmapLock> lock;
        UINT stride = 0;
        UINT size = 0;
        BYTE* pixels = nullptr;
        ASSERT_TRUE(SUCCEEDED(d2dBitmap->getBitmap()->Lock(&all, WICBitmapLockWrite,
                                                             lock.adoptPtr())) &&
                    SUCCEEDED(lock->GetStride(&stride)) &&
                    SUCCEEDED(lock->GetDataPointer(&size, &pixels)));
        for (const Fill& fill : fills)
        {
            // Colour channels are stored scaled by alpha and rounded: red 200 at alpha 128 gives
            // (25600 + 127) / 255 = 100.
            const auto premultiply = [&](uint8_t c)
            { return static_cast<BYTE>((c * fill.color.alpha + 127) / 255); };
            // Fills are not clipped, so each must lie inside width x height, since the loops write
            // the locked memory directly; a later fill overwrites an earlier one's pixels.
            for (int y = fill.y; y < fill.y + fill.height; ++y)
                for (int x = fill.x; x < fill.x + fill.width; ++x)
                {
                    // Rows are stride bytes apart, which can be more than width x 4, and each
                    // pixel is four bytes; x = 3, y = 2 with a stride of 960 starts at byte 1932.
                    BYTE* pixel = pixels + static_cast<size_t>(y) * stride + x * 4;
                    pixel[0] = premultiply(fill.color.blue);
                    pixel[1] = premultiply(fill.color.green);
                    pixel[2] = premultiply(fill.color.red);
                    pixel[3] = fill.color.alpha;
                }
        }
    }
    const auto png = factory.createBitmapMemoryPNGRepresentation(bitmap);
    // An empty encoding counts as a failure before any file is opened.
    ASSERT_FALSE(png.empty());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    ASSERT_TRUE(file) << path;
}

std::string libraryResourcePath()
{
    // An unset base path reads as an empty string.
    return platformFactory().getResourceBasePath().value_or("").getString();
}

void setLibraryResourcePath(const std::string& path)
{
    platformFactory().setResourceBasePath(path);
}

std::string libraryFontFile(const VSTGUI::CFontDesc& font)
{
    return VSTGUI::D2DFonts::fileOf(font);
}

void setLibraryWindowMaker(std::function<VSTGUI::PlatformWindowPtr(VSTGUI::PlatformType)> maker)
{
    platformFactory().setWindowMaker(std::move(maker));
}

#else

namespace
{

const VSTGUI::LinuxFactory& platformFactory()
{
    return *VSTGUI::getPlatformFactory().asLinuxFactory();
}

} // namespace

void writeFillsPNG(const std::string& path, int width, int height, const std::vector<Fill>& fills)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // SOURCE makes each fill replace the pixels under it, alpha included, instead of blending,
    // which matches the Windows branch's overwrite.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const Fill& fill : fills)
    {
        cairo_set_source_rgba(cr, fill.color.normRed(), fill.color.normGreen(),
                              fill.color.normBlue(), fill.color.normAlpha());
        cairo_rectangle(cr, fill.x, fill.y, fill.width, fill.height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // EXPECT rather than ASSERT, so the surface is still destroyed when writing fails.
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(surface);
}

std::string libraryResourcePath()
{
    return platformFactory().getResourcePath();
}

void setLibraryResourcePath(const std::string& path)
{
    platformFactory().setResourcePath(path);
}

std::string libraryFontFile(const VSTGUI::CFontDesc& font)
{
    return VSTGUI::Cairo::fontFileFor(font);
}

void setLibraryWindowMaker(std::function<VSTGUI::PlatformWindowPtr(VSTGUI::PlatformType)> maker)
{
    platformFactory().setWindowMaker(std::move(maker));
}

#endif

} // namespace FenrowTest
