#include "uidesctestsupport.h"

#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/platform/platformfactory.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace FenrowTest
{
namespace
{

void fill(cairo_t* cr, const VSTGUI::CColor& color, double x, double y, double w, double h)
{
    cairo_set_source_rgba(cr, color.red / 255., color.green / 255., color.blue / 255.,
                          color.alpha / 255.);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void writePNG(const std::string& path, int width, int height,
              const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

const VSTGUI::LinuxFactory& linuxFactory()
{
    const auto* factory = VSTGUI::getPlatformFactory().asLinuxFactory();
    EXPECT_NE(factory, nullptr);
    return *factory;
}

} // namespace

ResourceFolder::ResourceFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "uidesctest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        ADD_FAILURE() << "no scratch folder";
        return;
    }
    folder = pattern;
    std::filesystem::copy_file(FENROW_UIDESC_TEST_DIR "/resources/uidesctest.uidesc",
                               folder + "/uidesctest.uidesc");
    // 40 x 40 in one colour.
    writePNG(folder + "/testback.png", 40, 40,
             [](cairo_t* cr) { fill(cr, kBackColor, 0, 0, 40, 40); });
    // Three 20 x 20 frames stacked from top to bottom.
    writePNG(folder + "/testknob.png", 20, 60,
             [](cairo_t* cr)
             {
                 for (int i = 0; i < 3; ++i)
                     fill(cr, kFrameColors[i], 0, 20 * i, 20, 20);
             });
    previousResourcePath = linuxFactory().getResourcePath();
    linuxFactory().setResourcePath(folder);
}

ResourceFolder::~ResourceFolder()
{
    linuxFactory().setResourcePath(previousResourcePath);
    if (!folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void ResourceFolder::writeFrames(const std::string& name, int width, int height,
                                 const std::vector<VSTGUI::CColor>& colors) const
{
    writePNG(folder + "/" + name, width, height * static_cast<int>(colors.size()),
             [&](cairo_t* cr)
             {
                 for (size_t i = 0; i < colors.size(); ++i)
                     fill(cr, colors[i], 0, height * static_cast<double>(i), width, height);
             });
}

void ResourceFolder::writeFile(const std::string& name, const std::string& content) const
{
    std::ofstream(folder + "/" + name, std::ios::binary) << content;
}

} // namespace FenrowTest
