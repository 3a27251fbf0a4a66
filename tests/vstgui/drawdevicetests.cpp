// The platform's draw device (cairo, Direct2D) on an off-screen bitmap,
// one operation at a time, probed at chosen pixels: the same expectations
// on every platform.
#include "guitestsupport.h"
#include "imagetestsupport.h"

#include "vstgui/lib/cfont.h"
#include "vstgui/lib/platform/platformfactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace
{

using namespace VSTGUI;
using namespace FenrowTest;

// Exercises the platform draw device on a 32 x 32 off-screen bitmap, then reads chosen pixels back
// and compares them with colorNear. A test builds a Canvas and passes its drawing operations to
// draw, which makes a device for that one call. Canvas::state, fill and frame give the baseline
// state, with the whole bitmap as the clip, and paints that set only the fields a test cares
// about. Tests then change one field on a copy. Probes pair a pixel with its expected colour, so
// each failure names its coordinates. Pixels are read only after draw has returned and its device
// is gone.
constexpr CCoord kSize = 32.;

// A bitmap of 32 x 32 pixels, drawn on by one device at a time.
class Canvas
{
public:
    explicit Canvas(const CColor& background = kWhiteCColor)
        : bitmap(getPlatformFactory().createBitmap(CPoint(kSize, kSize)))
    {
        // A background with alpha 0 skips the fill and leaves the new bitmap as the factory made
        // it. Any other colour covers all 32 x 32 pixels before the test draws.
        if (background.alpha != 0)
            draw([&](IDrawDevice& device)
                 { device.drawRect(state(), CRect(0, 0, kSize, kSize), kDrawFilled, fill(background)); });
    }

    /** the whole bitmap as the clip, no transformation */
    static DrawDeviceState state()
    {
        DrawDeviceState s;
        s.clip = CRect(0, 0, kSize, kSize);
        return s;
    }
    static DrawDevicePaint fill(const CColor& color)
    {
        DrawDevicePaint paint;
        paint.fillColor = color;
        return paint;
    }
    static DrawDevicePaint frame(const CColor& color, CCoord width)
    {
        DrawDevicePaint paint;
        paint.frameColor = color;
        paint.lineWidth = width;
        return paint;
    }

    // A fresh device is made on every call, so no state carries from one draw to the next.
    // ASSERT_TRUE in this void helper returns only from the helper: the failure is recorded and
    // the operations are skipped.
    void draw(const std::function<void(IDrawDevice&)>& operations)
    {
        auto device = getPlatformFactory().createBitmapDrawDevice(bitmap);
        ASSERT_TRUE(device);
        operations(*device);
    }

    CColor at(uint32_t x, uint32_t y) const
    {
        // A failed read is flagged by EXPECT_TRUE and returns this transparent black.
        CColor color(0, 0, 0, 0);
        EXPECT_TRUE(bitmap->readPixel(x, y, color));
        return color;
    }

private:
    PlatformBitmapPtr bitmap;
};

struct Probe
{
    uint32_t x, y;
    CColor expected;
};

void expectProbes(const Canvas& canvas, std::initializer_list<Probe> probes)
{
    // Every probe is checked, not just up to the first mismatch, and each failure message carries
    // its coordinates.
    for (const auto& p : probes)
        EXPECT_TRUE(colorNear(canvas.at(p.x, p.y), p.expected)) << "at " << p.x << ", " << p.y;
}

TEST(DrawDeviceTest, LinesHaveTheirWidthAcrossTheirPath)
{
    Canvas canvas;
    // Worked: a 4-pixel line centred on y 10 covers y 8 to 12, so rows 8 to 11 are painted. The
    // square ends stop at x 2 and x 28, so columns 2 to 27 are painted.
    canvas.draw([](IDrawDevice& device)
                { device.drawLine(Canvas::state(), {2, 10}, {28, 10}, Canvas::frame(kRed, 4.)); });
    // four rows, centred on the line, the ends cut square
    expectProbes(canvas, {{15, 8, kRed},
                          {15, 11, kRed},
                          {15, 7, kWhiteCColor},
                          {15, 12, kWhiteCColor},
                          {2, 10, kRed},
                          {27, 10, kRed},
                          {1, 10, kWhiteCColor},
                          {28, 10, kWhiteCColor}});
}

TEST(DrawDeviceTest, StrokesStayInsideTheirShape)
{
    Canvas canvas;
    canvas.draw(
        [](IDrawDevice& device)
        {
            // A 2-pixel stroke on the edges 4 and 20 lies inside the rectangle: columns 4 and 5
            // and column 19 turn blue, while 3, 6 and 20 stay white.
            device.drawRect(Canvas::state(), CRect(4, 4, 20, 20), kDrawStroked,
                            Canvas::frame(kBlue, 2.));
            DrawDevicePaint both = Canvas::frame(kBlue, 2.);
            both.fillColor = kGreen;
            // The probes here expect the stroke centred on the outline x 22, covering columns 21
            // and 22, while the interior at 26 keeps the green fill.
            device.drawRect(Canvas::state(), CRect(22, 4, 30, 12), kDrawFilledAndStroked, both);
        });
    expectProbes(canvas, {{4, 10, kBlue},
                          {5, 10, kBlue},
                          {6, 10, kWhiteCColor},
                          {3, 10, kWhiteCColor},
                          {19, 10, kBlue},
                          {20, 10, kWhiteCColor},
                          // filled and stroked: the stroke on the outline, over the fill
                          {26, 8, kGreen},
                          {22, 8, kBlue},
                          {21, 8, kBlue}});
}

TEST(DrawDeviceTest, GlobalAlphaMultipliesTheColoursAlpha)
{
    Canvas canvas;
    canvas.draw(
        [](IDrawDevice& device)
        {
            auto state = Canvas::state();
            state.globalAlpha = 0.5f;
            device.drawRect(state, CRect(0, 0, 16, 32), kDrawFilled, Canvas::fill(kRed));
            device.drawRect(state, CRect(16, 0, 32, 32), kDrawFilled,
                            Canvas::fill(CColor(0, 0, 255, 128)));
        });
    // Worked: red at alpha 0.5 over white gives 255, 127, 127. Blue at 128/255 times 0.5 is about
    // 0.25, which leaves about 191 in red and green.
    expectProbes(canvas, {{8, 16, CColor(255, 127, 127)}, {24, 16, CColor(191, 191, 255)}});
}

TEST(DrawDeviceTest, TransformAndClipAreInDevicePixels)
{
    Canvas canvas;
    canvas.draw(
        [](IDrawDevice& device)
        {
            // twice the size, moved by 5: the rectangle covers 5..15 in pixels,
            // the clip lets 0..10 through
            auto state = Canvas::state();
            state.transform = CGraphicsTransform(2., 0., 0., 2., 5., 5.);
            state.clip = CRect(0, 0, 10, 10);
            device.drawRect(state, CRect(0, 0, 5, 5), kDrawFilled, Canvas::fill(kRed));
            // a quarter turn: (x, y) lands on (30 - y, x)
            auto turned = Canvas::state();
            turned.transform = CGraphicsTransform(0., -1., 1., 0., 30., 0.);
            // Worked: x 16..24 and y 4..8 land on x 22..26 and y 16..24. So (24, 20) is inside,
            // (24, 15) is just above it and (27, 20) is just to its right.
            device.drawRect(turned, CRect(16, 4, 24, 8), kDrawFilled, Canvas::fill(kBlue));
        });
    // Red fills 5..10 in both directions: (4, 7) lies before the rectangle, while (12, 7) and (7,
    // 12) lie within it but past the clip.
    expectProbes(canvas, {{7, 7, kRed},
                          {9, 9, kRed},
                          {4, 7, kWhiteCColor},
                          {12, 7, kWhiteCColor},
                          {7, 12, kWhiteCColor},
                          {24, 20, kBlue},
                          {24, 15, kWhiteCColor},
                          {27, 20, kWhiteCColor}});
}

TEST(DrawDeviceTest, ClearingMakesTheTransformedRectangleTransparent)
{
    Canvas canvas(kGreen);
    canvas.draw(
        [](IDrawDevice& device)
        {
            auto state = Canvas::state();
            state.transform = CGraphicsTransform(2., 0., 0., 2., 0., 0.);
            // Scaled by 2, the square 2..4 clears pixels 4..8 in each direction. (5, 5) and (4, 7)
            // fall inside it; (3, 5), (8, 5) and (5, 8) fall just outside.
            device.clearRect(state, CRect(2, 2, 4, 4));
        });
    EXPECT_EQ(canvas.at(5, 5).alpha, 0);
    EXPECT_EQ(canvas.at(4, 7).alpha, 0);
    expectProbes(canvas, {{3, 5, kGreen}, {8, 5, kGreen}, {5, 8, kGreen}});
}

// The colours of a filled circle and the pixels around it.
std::set<std::tuple<int, int, int>> coloursAcrossACircle(bool antiAliasing)
{
    Canvas canvas;
    canvas.draw(
        [&](IDrawDevice& device)
        {
            auto state = Canvas::state();
            state.antiAliasing = antiAliasing;
            device.drawEllipse(state, CRect(3.3, 3.3, 28.7, 28.7), kDrawFilled,
                               Canvas::fill(kBlackCColor));
        });
    // Collects the distinct RGB triples of all 1024 pixels. The fractional bounds put the edge
    // partway through pixels, so only antialiasing can yield greys between black and white.
    std::set<std::tuple<int, int, int>> colours;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const auto c = canvas.at(x, y);
            colours.emplace(c.red, c.green, c.blue);
        }
    return colours;
}

TEST(DrawDeviceTest, WithoutAntiAliasingEdgesStayHard)
{
    // Hard edges leave only black and white.
    EXPECT_EQ(coloursAcrossACircle(false).size(), 2u);
}

TEST(DrawDeviceTest, AntiAliasingShadesEdges)
{
    if (runsUnderWine())
        GTEST_SKIP() << "Wine's Direct2D fills shapes without antialiasing";
    // More than four colours means shades along the edge, not just black and white.
    EXPECT_GT(coloursAcrossACircle(true).size(), 4u);
}

TEST(DrawDeviceTest, TextSitsOnItsBaselineAndMeasuresWholePixels)
{
    // the font from a resource folder of its own, as a bundle ships it
    ResourceFolder resources;
    std::filesystem::create_directory(resources.path / "Fonts");
    std::filesystem::copy_file(FENROW_TEST_FONT_FILE, resources.path / "Fonts" / "DejaVuSans.ttf");
    // Asks for the family by name at 20 pixels; every expected number below is this size times an
    // em fraction.
    const CFontDesc font("DejaVu Sans", 20);
    Canvas canvas(kBlackCColor);
    DrawDeviceFontMetrics metrics;
    CCoord oneWidth = 0.;
    CCoord twoWidth = 0.;
    canvas.draw(
        [&](IDrawDevice& device)
        {
            metrics = device.getFontMetrics(font);
            oneWidth = device.getStringWidth("H", font);
            twoWidth = device.getStringWidth("HH", font);
            device.drawString(Canvas::state(), "H", CPoint(4, 24), font, kWhiteCColor);
        });
    // DejaVu Sans: ascent 0.928 em, descent 0.236 em, H 0.752 em wide
    EXPECT_EQ(metrics.ascent, 19.);
    EXPECT_EQ(metrics.descent, 5.);
    EXPECT_EQ(oneWidth, 15.);
    // Two H's are expected to measure exactly twice one, with nothing added between them.
    EXPECT_EQ(twoWidth, 2. * oneWidth);

    // the H stands on row 24 and reaches up to its cap height (0.729 em)
    uint32_t top = kSize;
    uint32_t bottom = 0;
    uint32_t left = kSize;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            if (canvas.at(x, y).red > 128)
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    // The baseline at y 24 makes row 23 the lowest lit row.
    EXPECT_EQ(bottom, 23u);
    // Cap height 0.729 x 20 = 14.58, about 15 rows above the baseline, so the top lit row should
    // be near 9.
    EXPECT_NEAR(top, 24 - 15, 1);
    // The first lit column is expected about 2 pixels right of the drawing origin at x 4.
    EXPECT_NEAR(left, 4 + 2, 1);
}

} // namespace
