#include "imagetestsupport.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include <cairo.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace FenrowTest
{

namespace fs = std::filesystem;
using VSTGUI::CColor;

ResourceFolder::ResourceFolder()
{
    path = fs::temp_directory_path() /
           ("fenrow-vstgui-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(path);
    VSTGUI::getPlatformFactory().asLinuxFactory()->setResourcePath(path.string());
}

ResourceFolder::~ResourceFolder()
{
    VSTGUI::getPlatformFactory().asLinuxFactory()->setResourcePath("");
    std::error_code ec;
    fs::remove_all(path, ec);
}

void writeFramesPNG(const fs::path& file, int width, int height, int columns,
                    const std::vector<CColor>& colors)
{
    const int rows = static_cast<int>((colors.size() + columns - 1) / columns);
    auto surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * columns, height * rows);
    auto cr = cairo_create(surface);
    for (size_t i = 0; i < colors.size(); ++i)
    {
        const auto& c = colors[i];
        cairo_set_source_rgba(cr, c.normRed(), c.normGreen(), c.normBlue(), c.normAlpha());
        cairo_rectangle(cr, static_cast<double>((i % columns) * width),
                        static_cast<double>((i / columns) * height), width, height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

::testing::AssertionResult colorNear(const CColor& actual, const CColor& expected, int tolerance)
{
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.red, expected.red) && near(actual.green, expected.green) &&
        near(actual.blue, expected.blue) && near(actual.alpha, expected.alpha))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(actual.red) << "," << int(actual.green) << "," << int(actual.blue)
           << "," << int(actual.alpha) << ") expected (" << int(expected.red) << ","
           << int(expected.green) << "," << int(expected.blue) << "," << int(expected.alpha) << ")";
}

} // namespace FenrowTest
