// The whole panel drawn off screen on Linux (cairo, FreeType) and on
// Windows (Direct2D, DirectWrite) in the same state, from the same bundle
// with its own font: the two pictures agree pixel by pixel within a few
// levels, but for the edges of what is drawn as shapes and glyphs, where
// the two rasterisers put boundary pixels on either side of a curve now and
// then: in the readouts' text and the LEDs' rings each pixel stays within
// the colours around it in the other picture, and each readout shows text
// of the same extent in the same place.
#include "panellayout.h"

#include "vstgui/lib/platform/platformfactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{

namespace L = Karsel::PanelLayout;
using namespace VSTGUI;

// Levels two renderers may differ by, and by how much a pixel of an edge
// may lie beyond the colours around it.
constexpr int kTolerance = 3;
constexpr int kEdgeTolerance = 8;

class Picture
{
public:
    explicit Picture(const char* name)
        : bitmap(getPlatformFactory().createBitmapFromPath(
              (std::string(FENROW_PANEL_PICTURES) + "/" + name).c_str()))
    {
    }

    bool loaded() const { return bitmap != nullptr; }
    int width() const { return static_cast<int>(bitmap->getSize().x); }
    int height() const { return static_cast<int>(bitmap->getSize().y); }

    // channel c (red, green, blue, alpha) of the pixel at x, y
    int channel(int x, int y, int c) const
    {
        CColor color;
        bitmap->readPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), color);
        const uint8_t channels[] = {color.red, color.green, color.blue, color.alpha};
        return channels[c];
    }

private:
    PlatformBitmapPtr bitmap;
};

// The pixels of one picture as plain numbers, read once.
struct Pixels
{
    explicit Pixels(const Picture& picture) : width(picture.width()), height(picture.height())
    {
        values.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    values[index(x, y, c)] = picture.channel(x, y, c);
    }
    size_t index(int x, int y, int c) const
    {
        return (static_cast<size_t>(y) * width + x) * 4 + c;
    }
    int at(int x, int y, int c) const { return values[index(x, y, c)]; }

    // the lowest and highest value of the 3 x 3 pixels around x, y
    std::pair<int, int> neighbours(int x, int y, int c) const
    {
        int low = 255;
        int high = 0;
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx)
            {
                low = std::min(low, at(nx, ny, c));
                high = std::max(high, at(nx, ny, c));
            }
        return {low, high};
    }

    bool withinNeighbours(int x, int y, int c, int v) const
    {
        const auto [low, high] = neighbours(x, y, c);
        return v >= low - kEdgeTolerance && v <= high + kEdgeTolerance;
    }

    int width;
    int height;
    std::vector<int> values;
};

// The readouts and the LEDs with their glow: the parts drawn as glyphs and
// curves.
bool isDrawnEdgeArea(int x, int y)
{
    const auto inside = [x, y](const L::Rect& r)
    { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (const L::Rect& readout : {L::kInputReadout, L::kOutputReadout, L::kDetectorReadout})
    {
        if (inside(readout))
            return true;
    }
    // the LED, its five rings of glow and a pixel of antialiasing
    const double reach = L::kModeLEDRadius + 7.;
    for (int32_t i = 0; i < L::kModeCount; ++i)
    {
        const auto led = L::modeLED(i);
        if (inside({led.x - reach, led.y - reach, led.x + reach, led.y + reach}))
            return true;
    }
    return false;
}

class PanelPicture : public testing::Test
{
protected:
    void SetUp() override
    {
        const Picture linuxFile("linux.png");
        const Picture windowsFile("windows.png");
        ASSERT_TRUE(linuxFile.loaded());
        ASSERT_TRUE(windowsFile.loaded());
        ASSERT_EQ(linuxFile.width(), static_cast<int>(L::kPanelWidth));
        ASSERT_EQ(linuxFile.height(), static_cast<int>(L::kPanelHeight));
        ASSERT_EQ(windowsFile.width(), linuxFile.width());
        ASSERT_EQ(windowsFile.height(), linuxFile.height());
        linuxPixels = std::make_unique<Pixels>(linuxFile);
        windowsPixels = std::make_unique<Pixels>(windowsFile);
    }

    std::unique_ptr<Pixels> linuxPixels;
    std::unique_ptr<Pixels> windowsPixels;
};

TEST_F(PanelPicture, PixelsAgreeAndDrawnEdgesStayWithinTheirNeighbours)
{
    int strict = 0;
    int differing = 0;
    std::string firstFew;
    for (int y = 0; y < linuxPixels->height; ++y)
        for (int x = 0; x < linuxPixels->width; ++x)
        {
            const bool onEdges = isDrawnEdgeArea(x, y);
            strict += onEdges ? 0 : 1;
            bool agrees = true;
            for (int c = 0; c < 4; ++c)
            {
                const int onLinux = linuxPixels->at(x, y, c);
                const int onWindows = windowsPixels->at(x, y, c);
                agrees = agrees && (onEdges ? linuxPixels->withinNeighbours(x, y, c, onWindows) &&
                                                  windowsPixels->withinNeighbours(x, y, c, onLinux)
                                            : std::abs(onLinux - onWindows) <= kTolerance);
            }
            if (!agrees && ++differing <= 10)
                firstFew += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    EXPECT_EQ(differing, 0) << "pixels that differ, first:" << firstFew;
    EXPECT_GT(strict, linuxPixels->width * linuxPixels->height * 95 / 100);
}

struct TextExtent
{
    int pixels{0};
    double centreX{0.};
    double centreY{0.};
};

// The amber text's pixels in a readout, and their centre.
TextExtent amberText(const Pixels& picture, const L::Rect& readout)
{
    TextExtent text;
    for (int y = static_cast<int>(readout.top); y < static_cast<int>(readout.bottom); ++y)
        for (int x = static_cast<int>(readout.left); x < static_cast<int>(readout.right); ++x)
        {
            const int r = picture.at(x, y, 0);
            const int g = picture.at(x, y, 1);
            const int b = picture.at(x, y, 2);
            if (r > 150 && g > 80 && g < 200 && b < 90)
            {
                ++text.pixels;
                text.centreX += x;
                text.centreY += y;
            }
        }
    if (text.pixels > 0)
    {
        text.centreX /= text.pixels;
        text.centreY /= text.pixels;
    }
    return text;
}

TEST_F(PanelPicture, EachReadoutShowsItsTextAlikeInTheSamePlace)
{
    for (const L::Rect& readout : {L::kInputReadout, L::kOutputReadout, L::kDetectorReadout})
    {
        SCOPED_TRACE(readout.left);
        const auto onLinux = amberText(*linuxPixels, readout);
        const auto onWindows = amberText(*windowsPixels, readout);
        ASSERT_GT(onLinux.pixels, 60);
        EXPECT_NEAR(onWindows.pixels, onLinux.pixels, onLinux.pixels * 0.1);
        EXPECT_NEAR(onWindows.centreX, onLinux.centreX, 0.5);
        EXPECT_NEAR(onWindows.centreY, onLinux.centreY, 0.5);
    }
}

} // namespace
