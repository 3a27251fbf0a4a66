#include "uidesctestsupport.h"

#include "scratchfolder.h"
#include "vstgui/lib/platform/platformfactory.h"

#if defined(_WIN32)
#include "vstgui/lib/platform/win32/direct2d/d2dbitmap.h"
#include "vstgui/lib/platform/win32/win32factory.h"
#include <windows.h>
#include <wincodec.h>
#else
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include <cairo.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace FenrowTest
{
namespace
{

struct Fill
{
    VSTGUI::CColor color;
    int x, y, width, height;
};

#if defined(_WIN32)

// Pixels written into a WIC bitmap of the library's, saved through its PNG
// encoder.
void writePNG(const std::string& path, int width, int height, const std::vector<Fill>& fills)
{
    const auto& factory = VSTGUI::getPlatformFactory();
    const auto bitmap = factory.createBitmap(VSTGUI::CPoint(width, height));
    const auto d2dBitmap = bitmap.cast<VSTGUI::D2DBitmap>();
    ASSERT_TRUE(d2dBitmap);
    {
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
            const auto premultiply = [&](uint8_t c)
            { return static_cast<BYTE>((c * fill.color.alpha + 127) / 255); };
            for (int y = fill.y; y < fill.y + fill.height; ++y)
                for (int x = fill.x; x < fill.x + fill.width; ++x)
                {
                    BYTE* pixel = pixels + static_cast<size_t>(y) * stride + x * 4;
                    pixel[0] = premultiply(fill.color.blue);
                    pixel[1] = premultiply(fill.color.green);
                    pixel[2] = premultiply(fill.color.red);
                    pixel[3] = fill.color.alpha;
                }
        }
    }
    const auto png = factory.createBitmapMemoryPNGRepresentation(bitmap);
    ASSERT_FALSE(png.empty());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

const VSTGUI::Win32Factory& platformFactory()
{
    const auto* factory = VSTGUI::getPlatformFactory().asWin32Factory();
    EXPECT_NE(factory, nullptr);
    return *factory;
}

std::string resourcePath()
{
    return platformFactory().getResourceBasePath().value_or("").getString();
}

void setResourcePath(const std::string& path)
{
    platformFactory().setResourceBasePath(path);
}

#else

void writePNG(const std::string& path, int width, int height, const std::vector<Fill>& fills)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    for (const Fill& fill : fills)
    {
        cairo_set_source_rgba(cr, fill.color.red / 255., fill.color.green / 255.,
                              fill.color.blue / 255., fill.color.alpha / 255.);
        cairo_rectangle(cr, fill.x, fill.y, fill.width, fill.height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

const VSTGUI::LinuxFactory& platformFactory()
{
    const auto* factory = VSTGUI::getPlatformFactory().asLinuxFactory();
    EXPECT_NE(factory, nullptr);
    return *factory;
}

std::string resourcePath()
{
    return platformFactory().getResourcePath();
}

void setResourcePath(const std::string& path)
{
    platformFactory().setResourcePath(path);
}

#endif

std::string inFolder(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).string();
}

} // namespace

ResourceFolder::ResourceFolder() : folder(makeScratchFolder("uidesctest"))
{
    if (folder.empty())
    {
        ADD_FAILURE() << "no scratch folder";
        return;
    }
    std::filesystem::copy_file(FENROW_UIDESC_TEST_DIR "/resources/uidesctest.uidesc",
                               inFolder(folder, "uidesctest.uidesc"));
    // 40 x 40 in one colour.
    writePNG(inFolder(folder, "testback.png"), 40, 40, {{kBackColor, 0, 0, 40, 40}});
    // Three 20 x 20 frames stacked from top to bottom.
    writeFrames("testknob.png", 20, 20,
                std::vector<VSTGUI::CColor>(std::begin(kFrameColors), std::end(kFrameColors)));
    previousResourcePath = resourcePath();
    setResourcePath(folder);
}

ResourceFolder::~ResourceFolder()
{
    setResourcePath(previousResourcePath);
    if (!folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void ResourceFolder::writeFrames(const std::string& name, int width, int height,
                                 const std::vector<VSTGUI::CColor>& colors) const
{
    std::vector<Fill> fills;
    for (size_t i = 0; i < colors.size(); ++i)
        fills.push_back({colors[i], 0, height * static_cast<int>(i), width, height});
    writePNG(inFolder(folder, name), width, height * static_cast<int>(colors.size()), fills);
}

void ResourceFolder::writeFile(const std::string& name, const std::string& content) const
{
    std::ofstream(inFolder(folder, name), std::ios::binary) << content;
}

} // namespace FenrowTest
