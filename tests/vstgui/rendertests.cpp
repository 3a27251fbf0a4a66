// Off-screen renders probed at chosen pixels: backgrounds, clipping, alpha
// blending, bitmaps, a multi-frame knob and a label, at zoom 1.0 and 0.5;
// and what the draw context hands its device.
#include "imagetestsupport.h"
#include "testsupport.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/platform/common/recordingdrawdevice.h"
#include "vstgui/lib/platform/platformfactory.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace FenrowTest;
namespace fs = std::filesystem;

namespace
{

// A view that fills a rectangle relative to its own, possibly beyond it.
class FillView : public CView
{
public:
    // spill grows the filled rectangle on every side; the drawing is still cut to the view, which
    // the probes at (105, 15) and (155, 55) rely on.
    FillView(const CRect& size, CColor color, CCoord spill = 0.)
        : CView(size), color(color), spill(spill)
    {
    }
    void draw(CDrawContext* context) override
    {
        context->setFillColor(color);
        // With spill 20, a view at (10, 10, 50, 50) asks for (-10, -10, 70, 70).
        context->drawRect(CRect(getViewSize()).extend(spill, spill), kDrawFilled);
        // Clearing the dirty flag after drawing keeps the view out of the next renderDirty unless
        // something invalidates it again.
        setDirty(false);
    }

private:
    CColor color;
    CCoord spill;
};

// Two half-transparent ellipses, overlapping, and a stroked one.
class EllipseView : public CView
{
public:
    using CView::CView;
    void draw(CDrawContext* context) override
    {
        // Anti-aliasing softens the stroked edge, so its probe checks for a darkened red channel
        // rather than an exact colour.
        context->setDrawMode(kAntiAliasing);
        // Alpha 128 is about half: over white, green and blue become about 255 × (1 − 128/255) ≈
        // 127 while red stays 255.
        context->setFillColor(CColor(255, 0, 0, 128));
        context->drawEllipse(CRect(10, 10, 90, 90), kDrawFilled);
        context->setFillColor(CColor(0, 0, 255, 128));
        // The second ellipse spans x 50 to 130, so x 50 to 90 is where both blends stack.
        context->drawEllipse(CRect(50, 10, 130, 90), kDrawFilled);
        context->setFrameColor(kBlackCColor);
        context->setLineWidth(4.);
        // A 4 wide stroke centred on the edge at x 140 covers about 138 to 142, where the probe at
        // x 141.5 falls.
        context->drawEllipse(CRect(140, 10, 190, 60), kDrawStroked);
        setDirty(false);
    }
};

} // namespace

TEST(RenderTest, ContainersBackgroundsAndClippingAtTwoZooms)
{
    // The scratch folder becomes the resource path, so the bare name back.png below is found in
    // it.
    ResourceFolder resources;
    writeFramesPNG(resources.path / "back.png", 40, 40, 1, {kYellow});
    OffscreenFrame f(CRect(0, 0, 200, 100));
    f.frame->setBackgroundColor(kBlue);
    // The container starts at x 100, so probe (130, 30) lands at (30, 30) inside the red view,
    // while (105, 15) lies in the spill that is cut away.
    auto container = new CViewContainer(CRect(100, 0, 200, 100));
    container->setBackgroundColor(kGreen);
    // this view draws 20 units beyond itself on every side: the rest is clipped
    container->addView(new FillView(CRect(10, 10, 50, 50), kRed, 20.));
    f.frame->addView(container);
    // The 40 × 40 image exactly covers this 40 × 40 container, so (30, 70) is yellow and (55, 70),
    // just right of it, shows the blue frame.
    auto bitmapBox = new CViewContainer(CRect(10, 50, 50, 90));
    auto back = makeOwned<CBitmap>(CResourceDescription("back.png"));
    ASSERT_TRUE(back->isLoaded());
    bitmapBox->setBackground(back);
    f.frame->addView(bitmapBox);

    struct Probe
    {
        CPoint at;
        CColor expected;
    };
    const Probe probes[] = {
        {{5, 5}, kBlue},     {{105, 5}, kGreen}, {{105, 15}, kGreen}, {{130, 30}, kRed},
        {{155, 55}, kGreen}, {{60, 50}, kBlue},  {{30, 70}, kYellow}, {{55, 70}, kBlue},
    };
    // Zoom 0.5 is the one still set after the loop, which the written PNG's size depends on.
    for (double zoom : {1.0, 0.5})
    {
        ASSERT_TRUE(f.frame->setZoom(zoom));
        f.window->renderAll();
        EXPECT_EQ(f.window->getSize(), CRect(0, 0, 200 * zoom, 100 * zoom));
        for (const auto& p : probes)
        {
            // Points become pixels by multiplying by the zoom and truncating, e.g. (105, 15) at
            // zoom 0.5 reads pixel (52, 7).
            const auto x = static_cast<uint32_t>(p.at.x * zoom);
            const auto y = static_cast<uint32_t>(p.at.y * zoom);
            EXPECT_TRUE(colorNear(f.window->getPixel(x, y), p.expected))
                << "zoom " << zoom << " at " << p.at.x << "," << p.at.y;
        }
    }

    // the picture written to a file reads back as the same image
    const auto png = resources.path / "frame.png";
    // Written at zoom 0.5, so the file is 100 × 50 and its pixel (65, 15) is point (130, 30),
    // inside the red view.
    ASSERT_TRUE(f.window->writePNG(png.string()));
    auto reloaded = getPlatformFactory().createBitmapFromPath(png.string().c_str());
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->getSize(), CPoint(100, 50));
    CColor c;
    ASSERT_TRUE(reloaded->readPixel(65, 15, c));
    EXPECT_TRUE(colorNear(c, kRed));
}

TEST(RenderTest, OnlyTheDirtyPartIsRedrawn)
{
    OffscreenFrame f(CRect(0, 0, 100, 100));
    f.frame->setBackgroundColor(kBlue);
    // Two views side by side over a blue frame, so blue can only reappear in x 50 to 100.
    auto left = new FillView(CRect(0, 0, 50, 100), kRed);
    auto right = new FillView(CRect(50, 0, 100, 100), kRed);
    f.frame->addView(left);
    f.frame->addView(right);
    f.window->renderAll();
    EXPECT_TRUE(colorNear(f.window->getPixel(75, 50), kRed));
    // hide the right view without telling the window: the pixels stay
    right->setVisible(false);
    // Only the hidden view's region is repainted: its probe turns blue while the left view keeps
    // its red.
    f.window->renderDirty();
    EXPECT_TRUE(colorNear(f.window->getPixel(75, 50), kBlue));
    EXPECT_TRUE(colorNear(f.window->getPixel(25, 50), kRed));
}

TEST(RenderTest, FilledEllipsesBlendByAlpha)
{
    OffscreenFrame f(CRect(0, 0, 200, 100));
    f.frame->setBackgroundColor(kWhiteCColor);
    f.frame->addView(new EllipseView(CRect(0, 0, 200, 100)));
    for (double zoom : {1.0, 0.5})
    {
        ASSERT_TRUE(f.frame->setZoom(zoom));
        f.window->renderAll();
        // Takes a point in frame coordinates and reads the pixel it lands on at the current zoom,
        // so one set of probes serves both zooms.
        auto pixel = [&](double x, double y) {
            return f.window->getPixel(static_cast<uint32_t>(x * zoom),
                                      static_cast<uint32_t>(y * zoom));
        };
        // red at half alpha over white, then blue at half alpha over that
        EXPECT_TRUE(colorNear(pixel(25, 50), CColor(255, 127, 127), 3)) << zoom;
        // Blue at half alpha over (255, 127, 127): red 255 × 0.5 ≈ 127, green 127 × 0.5 ≈ 63, blue
        // 127 × 0.5 + 255 × 0.5 ≈ 191; a tolerance of 3 absorbs the rounding.
        EXPECT_TRUE(colorNear(pixel(70, 50), CColor(127, 63, 191), 3)) << zoom;
        // Past x 90 only the blue ellipse covers the point.
        EXPECT_TRUE(colorNear(pixel(115, 50), CColor(127, 127, 255), 3)) << zoom;
        // inside the bounding box, outside the ellipse
        EXPECT_TRUE(colorNear(pixel(12, 12), kWhiteCColor)) << zoom;
        // a stroked ellipse leaves its inside alone and darkens its edge
        EXPECT_TRUE(colorNear(pixel(165, 35), kWhiteCColor)) << zoom;
        // At zoom 0.5 this reads pixel 70, which spans x 140 to 142 in points and so lies on the
        // stroke.
        EXPECT_LT(pixel(141.5, 35).red, 100) << zoom;
    }
}

TEST(RenderTest, AnimationKnobShowsTheFrameOfItsValue)
{
    ResourceFolder resources;
    const std::vector<CColor> colors = {CColor(0, 0, 0), CColor(60, 0, 0), CColor(120, 0, 0),
                                        CColor(180, 0, 0), CColor(240, 0, 0)};
    // Five 20 × 20 frames in one column make a 20 × 100 strip.
    writeFramesPNG(resources.path / "knob.png", 20, 20, 1, colors);
    // Five 10 × 10 frames in three columns make a 30 × 20 image with its sixth cell empty.
    writeFramesPNG(resources.path / "grid.png", 10, 10, 3, colors);

    OffscreenFrame f(CRect(0, 0, 100, 40));
    auto strip = makeOwned<CBitmap>(CResourceDescription("knob.png"));
    ASSERT_TRUE(strip->isLoaded());
    EXPECT_EQ(strip->getSize(), CPoint(20, 100));
    // A plain strip without a frame description: the knob cuts it into images 20 high, 100 / 20 =
    // 5 of them.
    auto knob = new CAnimKnob(CRect(10, 10, 30, 30), nullptr, 1, strip);
    EXPECT_EQ(knob->getNumSubPixmaps(), 5);
    EXPECT_EQ(knob->getHeightOfOneImage(), 20.);
    f.frame->addView(knob);

    // frames laid out in a grid of three columns
    auto grid = makeOwned<CMultiFrameBitmap>(CResourceDescription("grid.png"),
                                             CMultiFrameBitmapDescription{CPoint(10, 10), 5, 3});
    ASSERT_EQ(grid->getNumFrames(), 5);
    // Frame 4 is column 4 % 3 = 1 and row 4 / 3 = 1, so it starts at (10, 10).
    EXPECT_EQ(grid->calcFrameRect(4), CRect(10, 10, 20, 20));
    auto gridKnob = new CAnimKnob(CRect(50, 10, 60, 20), nullptr, 2, grid);
    f.frame->addView(gridKnob);

    struct Case
    {
        float value;
        int frame;
    };
    // values on a step, and one just below a step, show that step's frame
    const Case cases[] = {{0.f, 0}, {0.5f, 2}, {0.7499f, 3}, {1.f, 4}};
    for (double zoom : {1.0, 0.5})
    {
        ASSERT_TRUE(f.frame->setZoom(zoom));
        for (const auto& c : cases)
        {
            knob->setValue(c.value);
            gridKnob->setValue(c.value);
            // Marking both knobs invalid makes renderDirty repaint them with the frame their new
            // value picks.
            knob->invalid();
            gridKnob->invalid();
            f.window->renderDirty();
            EXPECT_EQ(knob->getFrameIndex(), c.frame);
            // (20, 20) is the centre of the strip knob at (10, 10, 30, 30), scaled by the zoom.
            EXPECT_TRUE(colorNear(f.window->getPixel(static_cast<uint32_t>(20 * zoom),
                                                     static_cast<uint32_t>(20 * zoom)),
                                  colors[c.frame]))
                << "value " << c.value << " zoom " << zoom;
            // (55, 15) is the centre of the grid knob at (50, 10, 60, 20).
            EXPECT_TRUE(colorNear(f.window->getPixel(static_cast<uint32_t>(55 * zoom),
                                                     static_cast<uint32_t>(15 * zoom)),
                                  colors[c.frame]))
                << "grid value " << c.value << " zoom " << zoom;
        }
    }
    // Inverting reverses the frame order, so value 0 shows the last of the five frames.
    knob->setInverseBitmap(true);
    knob->setValue(0.f);
    EXPECT_EQ(knob->getFrameIndex(), 4);
}

TEST(RenderTest, LabelDrawsTextWithItsAlignment)
{
    OffscreenFrame f(CRect(0, 0, 300, 40));
    f.frame->setBackgroundColor(kBlackCColor);
    // White text on a black back and black frame, so only glyph pixels have a red channel above
    // 128.
    auto label = new CTextLabel(CRect(0, 0, 300, 40), "Fenrow");
    auto font = makeOwned<CFontDesc>("DejaVu Sans", 20);
    label->setFont(font);
    label->setFontColor(kWhiteCColor);
    label->setBackColor(kBlackCColor);
    label->setFrameColor(kBlackCColor);
    f.frame->addView(label);

    // Counts pixels with red above 128 over all 40 rows, in columns fromX up to but not including
    // toX.
    auto litPixels = [&](uint32_t fromX, uint32_t toX)
    {
        int count = 0;
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = fromX; x < toX; ++x)
                count += f.window->getPixel(x, y).red > 128 ? 1 : 0;
        return count;
    };
    struct Case
    {
        CHoriTxtAlign align;
        bool left, middle, right;
    };
    // The label is split into thirds 100 wide; a third holds text when more than 30 of its pixels
    // are lit.
    const Case cases[] = {{kLeftText, true, false, false},
                          {kCenterText, false, true, false},
                          {kRightText, false, false, true}};
    for (const auto& c : cases)
    {
        label->setHoriAlign(c.align);
        f.window->renderDirty();
        EXPECT_EQ(litPixels(0, 100) > 30, c.left) << c.align;
        EXPECT_EQ(litPixels(100, 200) > 30, c.middle) << c.align;
        EXPECT_EQ(litPixels(200, 300) > 30, c.right) << c.align;
    }
    // With no text and the frame in the background colour, no pixel anywhere is lit.
    label->setText("");
    f.window->renderDirty();
    EXPECT_EQ(litPixels(0, 300), 0);
}

TEST(BitmapTest, MissingCorruptOrOutsideFilesGiveEmptyBitmaps)
{
    ResourceFolder resources;
    {
        // Starts with the PNG signature but holds no image data after it.
        std::ofstream corrupt(resources.path / "corrupt.png", std::ios::binary);
        corrupt << "\x89PNG\r\n\x1a\n this is not an image";
    }
    // outside.png sits beside the scratch folder, so ../outside.png names a real file that must
    // still not load.
    writeFramesPNG(resources.path.parent_path() / "outside.png", 4, 4, 1, {kRed});
    writeFramesPNG(resources.path / "good.png", 4, 4, 1, {kRed});
    // A missing file, a corrupt one, a path leading out of the folder, an absolute path and an
    // empty name must each give an unloaded bitmap of width 0.
    const char* names[] = {"missing.png", "corrupt.png", "../outside.png", "/etc/passwd", ""};
    for (auto name : names)
    {
        auto bitmap = makeOwned<CBitmap>(CResourceDescription(name));
        EXPECT_FALSE(bitmap->isLoaded()) << name;
        EXPECT_EQ(bitmap->getWidth(), 0.) << name;
    }
    EXPECT_TRUE(makeOwned<CBitmap>(CResourceDescription("good.png"))->isLoaded());
    // Removed here because it lies outside the scratch folder the ResourceFolder destructor
    // deletes.
    fs::remove(resources.path.parent_path() / "outside.png");

    // an empty bitmap as a background draws nothing and breaks nothing
    OffscreenFrame f(CRect(0, 0, 20, 20));
    f.frame->setBackgroundColor(kBlue);
    // A knob whose bitmap failed to load must leave the blue background at its centre.
    auto knob = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 0,
                              makeOwned<CBitmap>(CResourceDescription("missing.png")));
    f.frame->addView(knob);
    f.window->renderAll();
    EXPECT_TRUE(colorNear(f.window->getPixel(10, 10), kBlue));
    // good.png is one 4 × 4 image, but two frames in one column need 4 × 8, so the description
    // yields no frames.
    EXPECT_FALSE(makeOwned<CMultiFrameBitmap>(CResourceDescription("good.png"),
                                              CMultiFrameBitmapDescription{CPoint(4, 4), 2, 1})
                     ->getNumFrames() > 0);
}

TEST(DrawContextTest, DeviceReceivesStateColoursClipAndTransform)
{
    RecordingDrawDevice device;
    CDrawContext context(device, CRect(0, 0, 100, 100));
    context.setFillColor(kRed);
    context.setFrameColor(kGreen);
    context.setLineWidth(3.);
    context.drawRect(CRect(1, 2, 3, 4), kDrawFilled);
    {
        // Translating by (10, 20) moves both the clip set inside this scope and the ellipse in
        // device space.
        CDrawContext::Transform t(context, CGraphicsTransform().translate(10, 20));
        context.setClipRect(CRect(0, 0, 30, 30));
        // The saved state brings global alpha back to 1 for the third record.
        context.saveGlobalState();
        context.setGlobalAlpha(0.5f);
        context.drawEllipse(CRect(5, 5, 15, 15), kDrawFilledAndStroked);
        context.restoreGlobalState();
        CRect clip;
        EXPECT_EQ(context.getClipRect(clip), CRect(0, 0, 30, 30));
    }
    // Drawn without a style; the third record shows it as kDrawStroked.
    context.drawRect(CRect(0, 0, 10, 10));

    const auto& records = device.getRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].op, RecordingDrawDevice::Op::Rect);
    EXPECT_EQ(records[0].style, kDrawFilled);
    EXPECT_EQ(records[0].paint.fillColor, kRed);
    EXPECT_EQ(records[0].state.clip, CRect(0, 0, 100, 100));
    EXPECT_EQ(records[1].op, RecordingDrawDevice::Op::Ellipse);
    EXPECT_EQ(records[1].style, kDrawFilledAndStroked);
    EXPECT_EQ(records[1].paint.frameColor, kGreen);
    EXPECT_EQ(records[1].paint.lineWidth, 3.);
    EXPECT_EQ(records[1].state.globalAlpha, 0.5f);
    // The clip (0, 0, 30, 30) was set under the translation, so the device sees it moved by (10,
    // 20).
    EXPECT_EQ(records[1].state.clip, CRect(10, 20, 40, 50));
    // deviceRect maps the ellipse through the transformation: (5, 5, 15, 15) moved by (10, 20) is
    // (15, 25, 25, 35).
    EXPECT_EQ(records[1].deviceRect(), CRect(15, 25, 25, 35));
    // the transformation ends with its scope, the clip stays where it was set
    EXPECT_EQ(records[2].style, kDrawStroked);
    EXPECT_EQ(records[2].deviceRect(), CRect(0, 0, 10, 10));
    EXPECT_EQ(records[2].state.clip, CRect(10, 20, 40, 50));
    EXPECT_EQ(records[2].state.globalAlpha, 1.f);
}

TEST(DrawContextTest, FrameDrawsThroughItsZoomOnAnyDevice)
{
    OffscreenFrame f(CRect(0, 0, 200, 100));
    f.frame->addView(new FillView(CRect(20, 10, 60, 50), kRed));
    // At zoom 0.5 the 200 × 100 frame covers 100 × 50 pixels, the rectangle drawn below.
    ASSERT_TRUE(f.frame->setZoom(0.5));
    RecordingDrawDevice device;
    f.frame->platformDrawRect(device, CRect(0, 0, 100, 50));
    const auto& records = device.getRecords();
    ASSERT_EQ(records.size(), 2u);
    // the frame's background, then the view, both scaled into pixels
    EXPECT_EQ(records[0].deviceRect(), CRect(0, 0, 100, 50));
    // The view (20, 10, 60, 50) halves to (10, 5, 30, 25), and its clip is that same scaled
    // rectangle.
    EXPECT_EQ(records[1].deviceRect(), CRect(10, 5, 30, 25));
    EXPECT_EQ(records[1].state.clip, CRect(10, 5, 30, 25));
    EXPECT_EQ(records[1].paint.fillColor, kRed);
}

TEST(RenderTest, WholeSceneRendersAndFollowsEventsAtTwoZooms)
{
    ResourceFolder resources;
    writeFramesPNG(resources.path / "background.png", 160, 80, 1, {CColor(20, 20, 80)});
    const std::vector<CColor> knobColors = {CColor(0, 60, 0), CColor(0, 120, 0), CColor(0, 180, 0),
                                            CColor(0, 240, 0)};
    writeFramesPNG(resources.path / "knob.png", 30, 30, 1, knobColors);
    // The knob mode is a static on CFrame, so it is saved here and restored at the end for later
    // tests; linear mode lets the vertical drag below set the value by distance.
    const auto savedMode = CFrame::kDefaultKnobMode;
    CFrame::kDefaultKnobMode = kLinearMode;
    {
        OffscreenFrame f(CRect(0, 0, 160, 80));
        auto background = makeOwned<CBitmap>(CResourceDescription("background.png"));
        f.frame->setBackground(background);
        // A transparent panel lets the frame's background bitmap show through, which the probe at
        // (110, 60) checks.
        auto panel = new CViewContainer(CRect(80, 0, 160, 80));
        panel->setTransparency(true);
        // Placed in the panel at x 80, so the knob covers frame points (90, 10, 120, 40) and (105,
        // 25) is its centre.
        auto knob = new CAnimKnob(CRect(10, 10, 40, 40), nullptr, 1,
                                  makeOwned<CBitmap>(CResourceDescription("knob.png")));
        panel->addView(knob);
        f.frame->addView(panel);
        auto label = new CTextLabel(CRect(0, 50, 80, 80), "Gain");
        label->setFontColor(kWhiteCColor);
        label->setBackColor(CColor(90, 0, 0));
        label->setFrameColor(CColor(90, 0, 0));
        f.frame->addView(label);
        auto button = new RecordingControl(CRect(10, 10, 30, 30));
        f.frame->addView(button);

        for (double zoom : {1.0, 0.5})
        {
            ASSERT_TRUE(f.frame->setZoom(zoom));
            // Reset at each zoom so the drag always starts from frame 0.
            knob->setValue(0.f);
            f.window->renderAll();
            auto pixel = [&](double x, double y) {
                return f.window->getPixel(static_cast<uint32_t>(x * zoom),
                                          static_cast<uint32_t>(y * zoom));
            };
            EXPECT_TRUE(colorNear(pixel(60, 20), CColor(20, 20, 80))) << zoom;
            EXPECT_TRUE(colorNear(pixel(110, 60), CColor(20, 20, 80))) << zoom;
            EXPECT_TRUE(colorNear(pixel(105, 25), knobColors[0])) << zoom;
            EXPECT_TRUE(colorNear(pixel(2, 52), CColor(90, 0, 0))) << zoom;

            // a drag of 200 units up turns the knob through its whole range
            auto down = mouseDown(CPoint(100, 20) * zoom, MouseButton::Left);
            EXPECT_TRUE(f.window->sendEvent(down));
            // Event positions are in window pixels, hence the scaling; a move of 200 × 2/3 ≈ 133.3
            // units up gives 133.3 / 200 = 2/3 of the range.
            MouseMoveEvent move(CPoint(100, 20 - 200 * 2. / 3.) * zoom, MouseButton::Left);
            EXPECT_TRUE(f.window->sendEvent(move));
            MouseUpEvent up(move.mousePosition, MouseButton::Left);
            EXPECT_TRUE(f.window->sendEvent(up));
            EXPECT_NEAR(knob->getValue(), 2.f / 3.f, 1e-4) << zoom;
            EXPECT_TRUE(f.window->renderDirty());
            // Value 2/3 across four frames shows frame 2, knobColors[2].
            EXPECT_TRUE(colorNear(pixel(105, 25), knobColors[2])) << zoom;

            auto press = mouseDown(CPoint(15, 15) * zoom, MouseButton::Left);
            EXPECT_TRUE(f.window->sendEvent(press));
            ASSERT_FALSE(button->calls.empty());
            // The recorded position is in frame points, (15, 15) at both zooms, though at zoom 0.5
            // the press was sent at pixel (7.5, 7.5).
            EXPECT_EQ(button->calls.back().where, CPoint(15, 15));
        }
        const auto png = resources.path / "scene.png";
        // Written after the zoom 0.5 pass, so the picture is 80 × 40; it loads by name because it
        // sits in the resource folder.
        ASSERT_TRUE(f.window->writePNG(png.string()));
        auto picture = makeOwned<CBitmap>(CResourceDescription("scene.png"));
        ASSERT_TRUE(picture->isLoaded());
        EXPECT_EQ(picture->getSize(), CPoint(80, 40));
    }
    // Puts back the knob mode saved before the scene was built.
    CFrame::kDefaultKnobMode = savedMode;
}

TEST(LabelTest, LongTextIsTruncatedAtTheChosenEnd)
{
    auto label = makeOwned<CTextLabel>(CRect(0, 0, 60, 20), "A caption far too long");
    // With no truncation mode chosen, no truncated text is made.
    EXPECT_TRUE(label->getTruncatedText().empty());
    label->setTextTruncateMode(CTextLabel::kTruncateTail);
    // Tail mode keeps the start of the caption and ends it with two dots.
    const std::string tail = label->getTruncatedText().getString();
    ASSERT_GT(tail.size(), 2u);
    EXPECT_EQ(tail.substr(tail.size() - 2), "..");
    EXPECT_EQ(tail.substr(0, 3), "A c");
    label->setTextTruncateMode(CTextLabel::kTruncateHead);
    // Head mode keeps the end of the caption and starts it with two dots.
    const std::string head = label->getTruncatedText().getString();
    ASSERT_GT(head.size(), 2u);
    EXPECT_EQ(head.substr(0, 2), "..");
    EXPECT_EQ(head.substr(head.size() - 3), "ong");
    // text that fits is shown whole
    label->setText("Ok");
    EXPECT_TRUE(label->getTruncatedText().empty());
    EXPECT_EQ(label->getText(), "Ok");
}
