// HiDPI: a bitmap holding its picture at several scale factors, the choice
// of the one nearest to the pixels per point a drawing lands on (the draw
// context's scale factor times the transformation's scale, the frame's zoom
// among it), seen at the draw device and in off-screen renders; and the
// frames of a filmstrip drawn from its 2x pixels.
#include "imagetestsupport.h"
#include "testsupport.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/platform/common/recordingdrawdevice.h"
#include "vstgui/lib/platform/platformfactory.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace VSTGUI;
using namespace FenrowTest;

namespace
{

PlatformBitmapPtr makePixels(CCoord width, CCoord height, double scaleFactor)
{
    auto pixels = getPlatformFactory().createBitmap(CPoint(width, height));
    EXPECT_TRUE(pixels);
    if (pixels)
        pixels->setScaleFactor(scaleFactor);
    return pixels;
}

/** a 10 x 10 point bitmap with a representation at each scale, the first first */
SharedPointer<CBitmap> bitmapAtScales(const std::vector<double>& scales)
{
    auto bitmap = makeOwned<CBitmap>(makePixels(10 * scales[0], 10 * scales[0], scales[0]));
    for (size_t i = 1; i < scales.size(); ++i)
        EXPECT_TRUE(bitmap->addBitmap(makePixels(10 * scales[i], 10 * scales[i], scales[i])));
    return bitmap;
}

size_t representationCount(const CBitmap& bitmap)
{
    return static_cast<size_t>(std::distance(bitmap.begin(), bitmap.end()));
}

/** the scale of the representation drawn for each bitmap operation */
std::vector<double> drawnScales(const RecordingDrawDevice& device)
{
    std::vector<double> scales;
    for (const auto& record : device.getRecords())
    {
        if (record.op == RecordingDrawDevice::Op::Bitmap)
            scales.push_back(record.bitmapScaleFactor);
    }
    return scales;
}

/** adds the file's pixels to the bitmap as its 2x representation */
void addTwoX(CBitmap& bitmap, const char* fileName)
{
    auto pixels = getPlatformFactory().createBitmap(CResourceDescription(fileName));
    ASSERT_TRUE(pixels) << fileName;
    pixels->setScaleFactor(2.);
    ASSERT_TRUE(bitmap.addBitmap(pixels)) << fileName;
}

/** an 8 x 8 point bitmap, red in its 1x pixels, blue in its 2x ones */
SharedPointer<CBitmap> redSwatchWithBlueTwoX(const ResourceFolder& resources)
{
    writeFramesPNG(resources.path / "swatch.png", 8, 8, 1, {kRed});
    writeFramesPNG(resources.path / "swatch#2x.png", 16, 16, 1, {kBlue});
    auto bitmap = makeOwned<CBitmap>(CResourceDescription("swatch.png"));
    EXPECT_TRUE(bitmap->isLoaded());
    addTwoX(*bitmap, "swatch#2x.png");
    return bitmap;
}

/** The zooms the pick is checked at, and the representation each takes of a
 *  1x and 2x pair: 1.5 is as near to 1 as to 2, and takes the larger. */
struct ZoomCase
{
    double zoom;
    bool takesTwoX;
};
const ZoomCase kZoomCases[] = {{1.0, false}, {1.25, false}, {1.5, true}, {2.5, true}};

} // namespace

//------------------------------------------------------------------------
TEST(BitmapRepresentationTest, AddBitmapKeepsOnePictureAtEachScale)
{
    auto first = makePixels(10, 10, 1.);
    auto bitmap = makeOwned<CBitmap>(first);
    auto twoX = makePixels(20, 20, 2.);
    EXPECT_TRUE(bitmap->addBitmap(twoX));
    // the size stays the picture's, in points
    EXPECT_EQ(bitmap->getSize(), CPoint(10, 10));

    // refused: the same pixels or scale again, another picture size, no
    // pixels, an unusable scale
    EXPECT_FALSE(bitmap->addBitmap(twoX));
    EXPECT_FALSE(bitmap->addBitmap(makePixels(20, 20, 2.)));
    EXPECT_FALSE(bitmap->addBitmap(makePixels(31, 31, 3.)));
    EXPECT_FALSE(bitmap->addBitmap(makePixels(22, 20, 2.2)));
    EXPECT_FALSE(bitmap->addBitmap(nullptr));
    EXPECT_FALSE(bitmap->addBitmap(makePixels(10, 10, 0.)));
    EXPECT_FALSE(bitmap->addBitmap(makePixels(10, 10, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(representationCount(*bitmap), 2u);
    EXPECT_TRUE(bitmap->addBitmap(makePixels(30, 30, 3.)));
    EXPECT_EQ(representationCount(*bitmap), 3u);

    // a bitmap without pixels takes no representation: it has no size to match
    auto empty = makeOwned<CBitmap>(PlatformBitmapPtr());
    EXPECT_FALSE(empty->isLoaded());
    EXPECT_FALSE(empty->addBitmap(makePixels(20, 20, 2.)));
    EXPECT_EQ(empty->getBestPlatformBitmapForScaleFactor(1.), nullptr);

    // replacing the first representation keeps the others
    auto replacement = makePixels(10, 10, 1.);
    bitmap->setPlatformBitmap(replacement);
    EXPECT_EQ(bitmap->getPlatformBitmap(), replacement);
    EXPECT_EQ(representationCount(*bitmap), 3u);
    EXPECT_EQ(bitmap->getBestPlatformBitmapForScaleFactor(2.), twoX);
}

TEST(BitmapRepresentationTest, BestIsTheNearestScaleAndTheLargerOnATie)
{
    struct Case
    {
        std::vector<double> scales; // in the order they are added
        double wanted;
        double expected;
    };
    const Case cases[] = {
        {{1., 2.}, 0.5, 1.},
        {{1., 2.}, 1.0, 1.},
        {{1., 2.}, 1.25, 1.},
        {{1., 2.}, 1.4, 1.},
        {{1., 2.}, 1.5, 2.},
        {{1., 2.}, 1.6, 2.},
        {{1., 2.}, 2.0, 2.},
        {{1., 2.}, 2.5, 2.},
        {{1., 2.}, 4.0, 2.},
        // the order they were added in does not matter
        {{2., 1.}, 1.0, 1.},
        {{2., 1.}, 1.25, 1.},
        {{2., 1.}, 1.5, 2.},
        {{2., 1.}, 2.5, 2.},
        {{1., 2., 1.5}, 1.2, 1.},
        {{1., 2., 1.5}, 1.25, 1.5},
        {{1., 2., 1.5}, 1.3, 1.5},
        {{1., 2., 1.5}, 1.75, 2.},
        {{2.}, 1.0, 2.},
    };
    for (const auto& c : cases)
    {
        const auto bitmap = bitmapAtScales(c.scales);
        ASSERT_EQ(representationCount(*bitmap), c.scales.size());
        const auto best = bitmap->getBestPlatformBitmapForScaleFactor(c.wanted);
        ASSERT_TRUE(best);
        EXPECT_EQ(best->getScaleFactor(), c.expected)
            << "wanted " << c.wanted << " of " << c.scales.size() << " scales";
    }
}

//------------------------------------------------------------------------
TEST(DrawContextPickTest, ScaleFactorTimesTheTransformationsScaleChooses)
{
    const auto bitmap = bitmapAtScales({1., 2.});
    struct Case
    {
        double contextScale;
        CGraphicsTransform transform;
        double expected;
    };
    const Case cases[] = {
        {1., CGraphicsTransform(), 1.},
        {1., CGraphicsTransform().scale(1.25, 1.25), 1.},
        {1., CGraphicsTransform().scale(1.5, 1.5), 2.},
        {1., CGraphicsTransform().scale(2.5, 2.5), 2.},
        {1., CGraphicsTransform().translate(5, 7), 1.},
        {1.25, CGraphicsTransform(), 1.},
        {1.5, CGraphicsTransform(), 2.},
        {2., CGraphicsTransform(), 2.},
        {2., CGraphicsTransform().scale(0.5, 0.5), 1.},
        {2., CGraphicsTransform().scale(0.75, 0.75), 2.}, // 1.5: the tie
        {1.25, CGraphicsTransform().scale(2., 2.), 2.},
        // a distorting transformation leaves the scale factor alone
        {1., CGraphicsTransform().scale(2., 1.), 1.},
        {2., CGraphicsTransform().scale(0.5, 1.), 2.},
    };
    for (const auto& c : cases)
    {
        RecordingDrawDevice device;
        CDrawContext context(device, CRect(0, 0, 100, 100), c.contextScale);
        CDrawContext::Transform transform(context, c.transform);
        EXPECT_EQ(context.getCurrentTransform(), c.transform);
        context.drawBitmap(bitmap, CRect(2, 3, 12, 13));
        ASSERT_EQ(drawnScales(device), std::vector<double>{c.expected})
            << "scale factor " << c.contextScale << ", transformation " << c.transform.m11 << " x "
            << c.transform.m22;
        const auto& record = device.getRecords().front();
        EXPECT_EQ(record.bitmap, bitmap->getBestPlatformBitmapForScaleFactor(c.expected));
        // the destination stays in points, the device maps it to pixels
        EXPECT_EQ(record.rect, CRect(2, 3, 12, 13));
        EXPECT_EQ(record.sourceRect, CRect(0, 0, 10 * c.expected, 10 * c.expected));
        EXPECT_EQ(record.state.transform,
                  CGraphicsTransform().scale(c.contextScale, c.contextScale) * c.transform);
    }
}

TEST(DrawContextPickTest, ThePartDrawnIsInTheChosenPixels)
{
    const auto bitmap = bitmapAtScales({1., 2.});
    RecordingDrawDevice device;
    CDrawContext context(device, CRect(0, 0, 100, 100), 2.);
    context.drawBitmap(bitmap, CRect(20, 20, 24, 25), CPoint(3, 2));
    context.drawBitmap(bitmap, CPoint(40, 40));
    const auto& records = device.getRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].sourceRect, CRect(6, 4, 14, 14));
    EXPECT_EQ(records[0].rect, CRect(20, 20, 24, 25));
    EXPECT_EQ(records[1].sourceRect, CRect(0, 0, 20, 20));
    EXPECT_EQ(records[1].rect, CRect(40, 40, 50, 50));
    // a context's clip is given and read in points
    context.setClipRect(CRect(1, 2, 30, 40));
    CRect clip;
    EXPECT_EQ(context.getClipRect(clip), CRect(1, 2, 30, 40));
    EXPECT_EQ(context.getAbsoluteClipRect(), CRect(2, 4, 60, 80));
}

TEST(DrawContextPickTest, TheFramesZoomChooses)
{
    const auto bitmap = bitmapAtScales({1., 2.});
    OffscreenFrame f(CRect(0, 0, 40, 40));
    auto view = new CView(CRect(8, 8, 18, 18));
    view->setBackground(bitmap);
    auto inner = new CViewContainer(CRect(20, 20, 40, 40));
    auto innerView = new CView(CRect(0, 0, 10, 10));
    innerView->setBackground(bitmap);
    inner->addView(innerView);
    f.frame->addView(view);
    f.frame->addView(inner);
    for (const auto& c : kZoomCases)
    {
        ASSERT_TRUE(f.frame->setZoom(c.zoom));
        RecordingDrawDevice device;
        f.frame->platformDrawRect(device, CRect(0, 0, 40 * c.zoom, 40 * c.zoom));
        const double expected = c.takesTwoX ? 2. : 1.;
        EXPECT_EQ(drawnScales(device), (std::vector<double>{expected, expected}))
            << "zoom " << c.zoom;
    }
}

//------------------------------------------------------------------------
TEST(HiDPIRenderTest, ZoomedFramesShowTheRepresentationTheyChoose)
{
    ResourceFolder resources;
    const auto bitmap = redSwatchWithBlueTwoX(resources);

    OffscreenFrame f(CRect(0, 0, 32, 32));
    f.frame->setBackgroundColor(kBlackCColor);
    auto view = new CView(CRect(8, 8, 16, 16));
    view->setBackground(bitmap);
    f.frame->addView(view);
    for (const auto& c : kZoomCases)
    {
        ASSERT_TRUE(f.frame->setZoom(c.zoom));
        f.window->renderAll();
        const auto expected = c.takesTwoX ? kBlue : kRed;
        // the view's first, middle and last pixels, and the one before it
        const auto first = static_cast<uint32_t>(8 * c.zoom);
        const auto last = static_cast<uint32_t>(16 * c.zoom) - 1;
        const auto middle = static_cast<uint32_t>(12 * c.zoom);
        for (const auto x : {first, middle, last})
        {
            for (const auto y : {first, middle, last})
                EXPECT_TRUE(colorNear(f.window->getPixel(x, y), expected))
                    << "zoom " << c.zoom << " at " << x << ", " << y;
        }
        EXPECT_TRUE(colorNear(f.window->getPixel(first - 1, middle), kBlackCColor))
            << "zoom " << c.zoom;
    }
}

TEST(HiDPIRenderTest, AContextsScaleFactorChoosesOffScreen)
{
    ResourceFolder resources;
    const auto bitmap = redSwatchWithBlueTwoX(resources);

    struct Case
    {
        double scaleFactor;
        CColor expected;
    };
    for (const auto& c : {Case{1., kRed}, Case{1.25, kRed}, Case{2., kBlue}, Case{2.5, kBlue}})
    {
        const auto size = static_cast<CCoord>(std::ceil(20 * c.scaleFactor));
        auto target = getPlatformFactory().createBitmap(CPoint(size, size));
        auto device = getPlatformFactory().createBitmapDrawDevice(target);
        ASSERT_TRUE(target && device);
        {
            CDrawContext context(*device, CRect(0, 0, size, size), c.scaleFactor);
            context.drawBitmap(bitmap, CPoint(4, 4));
        }
        device.reset();
        CColor inside, outside;
        const auto middle = static_cast<uint32_t>(8 * c.scaleFactor);
        ASSERT_TRUE(target->readPixel(middle, middle, inside));
        ASSERT_TRUE(target->readPixel(middle, static_cast<uint32_t>(14 * c.scaleFactor), outside));
        EXPECT_TRUE(colorNear(inside, c.expected)) << "scale factor " << c.scaleFactor;
        EXPECT_EQ(outside.alpha, 0) << "scale factor " << c.scaleFactor;
    }
}

TEST(HiDPIRenderTest, FilmstripFramesComeFromTheChosenRepresentation)
{
    // Frames are 8 x 8 points; the 2x pixels are coloured apart from the 1x
    // ones, so a probe tells the representation and the frame.
    ResourceFolder resources;
    const std::vector<CColor> oneX = {kRed, kGreen, kBlue};
    const std::vector<CColor> twoX = {kYellow, CColor(0, 255, 255), CColor(255, 0, 255)};
    writeFramesPNG(resources.path / "strip.png", 8, 8, 1, oneX);
    writeFramesPNG(resources.path / "strip#2x.png", 16, 16, 1, twoX);
    writeFramesPNG(resources.path / "grid.png", 8, 8, 2, oneX);
    writeFramesPNG(resources.path / "grid#2x.png", 16, 16, 2, twoX);

    // a multi-frame bitmap, frames in a column; one in a grid of two columns;
    // and a plain strip cut by the knob's image height
    auto frames = makeOwned<CMultiFrameBitmap>(CResourceDescription("strip.png"),
                                               CMultiFrameBitmapDescription{CPoint(8, 8), 3, 1});
    addTwoX(*frames, "strip#2x.png");
    auto grid = makeOwned<CMultiFrameBitmap>(CResourceDescription("grid.png"),
                                             CMultiFrameBitmapDescription{CPoint(8, 8), 3, 2});
    addTwoX(*grid, "grid#2x.png");
    auto strip = makeOwned<CBitmap>(CResourceDescription("strip.png"));
    addTwoX(*strip, "strip#2x.png");
    ASSERT_EQ(frames->getNumFrames(), 3);
    ASSERT_EQ(grid->getNumFrames(), 3);

    OffscreenFrame f(CRect(0, 0, 48, 16));
    const CCoord origins[] = {8, 20, 32};
    std::vector<CAnimKnob*> knobs;
    for (const auto& [origin, bitmap] : {std::pair<CCoord, CBitmap*>{origins[0], frames.get()},
                                         std::pair<CCoord, CBitmap*>{origins[1], grid.get()},
                                         std::pair<CCoord, CBitmap*>{origins[2], strip.get()}})
    {
        knobs.push_back(new CAnimKnob(CRect(origin, 4, origin + 8, 12), nullptr, 0, bitmap));
        f.frame->addView(knobs.back());
    }
    ASSERT_EQ(knobs[2]->getNumSubPixmaps(), 3);

    for (const auto& c : kZoomCases)
    {
        ASSERT_TRUE(f.frame->setZoom(c.zoom));
        for (int frame = 0; frame < 3; ++frame)
        {
            for (auto* knob : knobs)
                knob->setValueNormalized(frame * 0.5f);
            f.window->renderAll();
            const auto expected = (c.takesTwoX ? twoX : oneX)[static_cast<size_t>(frame)];
            for (size_t k = 0; k < knobs.size(); ++k)
            {
                // every corner pixel and the middle: the whole frame, nothing
                // of its neighbours
                const auto left = static_cast<uint32_t>(origins[k] * c.zoom);
                const auto right = static_cast<uint32_t>((origins[k] + 8) * c.zoom) - 1;
                const auto top = static_cast<uint32_t>(4 * c.zoom);
                const auto bottom = static_cast<uint32_t>(12 * c.zoom) - 1;
                const auto middleX = static_cast<uint32_t>((origins[k] + 4) * c.zoom);
                const auto middleY = static_cast<uint32_t>(8 * c.zoom);
                for (const auto& [x, y] :
                     {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom},
                      std::pair{right, bottom}, std::pair{middleX, middleY}})
                {
                    EXPECT_TRUE(colorNear(f.window->getPixel(x, y), expected))
                        << "knob " << k << " frame " << frame << " zoom " << c.zoom << " at " << x
                        << ", " << y;
                }
            }
        }
    }
}
