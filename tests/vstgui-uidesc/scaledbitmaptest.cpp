// HiDPI bitmaps of a UI description: an entry named "<name>#2x" (or
// "<name>_2x") lends its pixels to the entry <name> as the representation
// at the scale its file name gives ("knob#2x.png"); the views built from the
// description draw the representation their zoom chooses, filmstrip frames
// included; a missing bitmap draws nothing.
#include "uidesctestsupport.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/uidescription/detail/scalefactorutils.h"
#include "vstgui/uidescription/uidescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VSTGUI;
using FenrowTest::ResourceFolder;

namespace
{

const CColor kRed(255, 0, 0, 255);
const CColor kGreen(0, 255, 0, 255);
const CColor kBlue(0, 0, 255, 255);
const CColor kYellow(255, 255, 0, 255);
const CColor kCyan(0, 255, 255, 255);
const CColor kMagenta(255, 0, 255, 255);
const CColor kGrey(128, 128, 128, 255);
const CColor kWhite(255, 255, 255, 255);
const CColor kBlack(0, 0, 0, 255);

// One colour per filmstrip frame, with disjoint sets for 1x and 2x, so a single pixel shows both
// the frame and the representation that drew it.
const std::vector<CColor> kKnobFrames = {kRed, kGreen, kBlue};
const std::vector<CColor> kKnobFrames2x = {kYellow, kCyan, kMagenta};

// The 1x knob entry comes after its 2x sibling, so pairing cannot depend on listing order. The
// template lays a 40x16 black container with the knob at x 8, the panel at x 20 and the red-backed
// "gone" container at x 30, each 8x8 points, so one sampled pixel tells which bitmap and frame
// drew.
const char* const kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <bitmaps>
    <bitmap name="knob#2x" path="knob#2x.png"/>
    <bitmap name="knob" path="knob.png" multiframe-num-frames="3" multiframe-size="8, 8"
            mulitframe-frames-per-row="1"/>
    <bitmap name="panel" path="panel.png"/>
    <bitmap name="panel_2x" path="panel_2x.png"/>
    <bitmap name="badge" path="badge.png"/>
    <bitmap name="badge#2x" path="badge#2x.png"/>
    <bitmap name="badge#1.5x" path="badge_1.5x.png"/>
    <bitmap name="plain" path="plain.png"/>
    <bitmap name="plain#2x" path="plain-large.png"/>
    <bitmap name="odd" path="odd.png"/>
    <bitmap name="odd#2x" path="odd#2x.png"/>
    <bitmap name="lonely#2x" path="lonely#2x.png"/>
    <bitmap name="gone" path="gone.png"/>
    <bitmap name="gone#2x" path="gone#2x.png"/>
    <bitmap name="base#1x" path="base#1x.png"/>
    <bitmap name="base#2x" path="base#2x.png"/>
  </bitmaps>
  <template name="view" class="CViewContainer" origin="0, 0" size="40, 16"
            background-color="#000000ff">
    <view class="CAnimKnob" origin="8, 4" size="8, 8" bitmap="knob"/>
    <view class="CViewContainer" origin="20, 4" size="8, 8" bitmap="panel"/>
    <view class="CViewContainer" origin="30, 4" size="8, 8" bitmap="gone"
          background-color="#ff0000ff"/>
  </template>
</vstgui-ui-description>
)";

// Each test gets fresh files and a freshly parsed description, so no test sees the bitmaps another
// one loaded.
class ScaledBitmapTest : public testing::Test
{
protected:
    ResourceFolder resources;
    SharedPointer<UIDescription> description;

    void SetUp() override
    {
        struct Image
        {
            const char* file;
            int width;
            int height;
            std::vector<CColor> frames;
        };
        // Width and height are per frame: knob#2x.png at 16x16 with three frames becomes 8x24
        // points at scale 2. The 2x files are twice their base's side, except odd#2x (another
        // shape) and badge_1.5x (6 = 1.5 × 4).
        const Image images[] = {
            {"knob.png", 8, 8, kKnobFrames},    {"knob#2x.png", 16, 16, kKnobFrames2x},
            {"panel.png", 8, 8, {kGrey}},       {"panel_2x.png", 16, 16, {kWhite}},
            {"badge.png", 4, 4, {kGrey}},       {"badge#2x.png", 8, 8, {kGrey}},
            {"badge_1.5x.png", 6, 6, {kGrey}},  {"plain.png", 4, 4, {kGrey}},
            {"plain-large.png", 8, 8, {kGrey}}, {"odd.png", 4, 4, {kGrey}},
            {"odd#2x.png", 10, 8, {kGrey}},     {"lonely#2x.png", 8, 6, {kGrey}},
            {"gone#2x.png", 8, 8, {kGrey}},     {"base#1x.png", 4, 4, {kGrey}},
            {"base#2x.png", 8, 8, {kGrey}},
        };
        // The images and the description are all written before parse runs, so every path in the
        // description can be found.
        for (const auto& image : images)
            resources.writeFrames(image.file, image.width, image.height, image.frames);
        resources.writeFile("scaled.uidesc", kDescription);
        description = makeOwned<UIDescription>(CResourceDescription("scaled.uidesc"));
        ASSERT_TRUE(description->parse());
    }

    // Collects the scale factor of every platform bitmap an entry holds, sorted so the order in
    // which representations were added does not matter. An unknown name gives an empty list rather
    // than failing.
    std::vector<double> scalesOf(const char* name) const
    {
        std::vector<double> scales;
        if (const CBitmap* bitmap = description->getBitmap(name))
        {
            for (const auto& platformBitmap : *bitmap)
                scales.push_back(platformBitmap->getScaleFactor());
        }
        std::sort(scales.begin(), scales.end());
        return scales;
    }
};

} // namespace

// A file name decodes only as a "#" or "_" followed by a positive number and "x" just before the
// extension. So "dir/knob#3x.png" gives 3, while "knob#2x" (no extension), "knob#0x" and "box.png"
// (an "x" with no number) do not decode.
TEST(ScaleFactorNameTest, FileNamesGiveTheirScale)
{
    struct Case
    {
        const char* fileName;
        bool decoded;
        double scale;
    };
    const Case cases[] = {
        {"knob#2x.png", true, 2.},
        {"knob_2x.png", true, 2.},
        {"knob#1.5x.png", true, 1.5},
        {"dir/knob#3x.png", true, 3.},
        {"my_knob#2x.png", true, 2.},
        {"knob.png", false, 0.},
        {"knob#2x", false, 0.},
        {"knob#x.png", false, 0.},
        {"knob#-2x.png", false, 0.},
        {"knob#0x.png", false, 0.},
        {"knob#twox.png", false, 0.},
        {"box.png", false, 0.},
        {"", false, 0.},
        {"x.png", false, 0.},
    };
    for (const auto& c : cases)
    {
        double scale = 0.;
        EXPECT_EQ(Detail::decodeScaleFactorFromName(c.fileName, scale), c.decoded) << c.fileName;
        if (c.decoded)
        {
            EXPECT_EQ(scale, c.scale) << c.fileName;
        }
    }
}

// The suffix must end the name for it to be stripped, so "knob#2x.png" yields an empty string,
// just as a name with no suffix does.
TEST(ScaleFactorNameTest, EntryNamesLoseTheirSuffix)
{
    struct Case
    {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"knob#2x", "knob"},
        {"knob_2x", "knob"},
        {"knob#1.5x", "knob"},
        {"my_knob#2x", "my_knob"},
        {"knob", ""},
        {"box", ""},
        {"my_box", ""},
        {"knob#2x.png", ""},
        {"knob#x", ""},
        {"", ""},
        {"x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Detail::removeScaleFactorFromName(c.name), c.base) << c.name;
}

TEST_F(ScaledBitmapTest, SuffixedEntriesBecomeRepresentationsOfTheirBase)
{
    struct Case
    {
        const char* name;
        std::vector<double> scales;
        // Size is in points, not pixels: lonely#2x's 8x6 pixels at scale 2 make 4x3 points, and
        // the knob's three 8x8 frames make 8x24.
        CPoint size;
    };
    const Case cases[] = {
        // listed before its base, the 2x entry still joins it
        {"knob", {1., 2.}, CPoint(8, 24)},
        {"panel", {1., 2.}, CPoint(8, 8)},
        {"badge", {1., 1.5, 2.}, CPoint(4, 4)},
        // an entry whose file carries no scale is 1x: too large, it is left out
        {"plain", {1.}, CPoint(4, 4)},
        // a 2x picture of another shape is left out
        {"odd", {1.}, CPoint(4, 4)},
        // a suffixed entry is a bitmap of its own, at its file's scale
        {"knob#2x", {2.}, CPoint(8, 24)},
        {"lonely#2x", {2.}, CPoint(4, 3)},
        // a base named with "#1x" takes its siblings too
        {"base#1x", {1., 2.}, CPoint(4, 4)},
        // a base whose file is missing has no pixels, and takes none
        {"gone", {}, CPoint(0, 0)},
    };
    for (const auto& c : cases)
    {
        const CBitmap* bitmap = description->getBitmap(c.name);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(scalesOf(c.name), c.scales) << c.name;
        EXPECT_EQ(bitmap->getSize(), c.size) << c.name;
        // Each entry keeps its own name after the pairing, so a base and its suffixed sibling are
        // never merged into one entry.
        EXPECT_STREQ(description->lookupBitmapName(bitmap), c.name);
    }
    // the base and its 2x entry share the 2x pixels
    EXPECT_EQ(description->getBitmap("knob")->getBestPlatformBitmapForScaleFactor(2.),
              description->getBitmap("knob#2x")->getPlatformBitmap());

    // the multi-frame layout stays in points
    auto* knob = dynamic_cast<CMultiFrameBitmap*>(description->getBitmap("knob"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getNumFrames(), 3);
    EXPECT_EQ(knob->getFrameSize(), CPoint(8, 8));
    // Frame 2 with one frame per row starts at 2 × 8 = 16 points, giving the rect (0, 16, 8, 24),
    // whatever scale the pixels are at.
    EXPECT_EQ(knob->calcFrameRect(2), CRect(0, 16, 8, 24));
}

// A second parse must find the same representations without adding duplicates, so the scales stay
// {1, 2} rather than growing.
TEST_F(ScaledBitmapTest, ParsingAgainFindsTheRepresentationsAgain)
{
    EXPECT_EQ(scalesOf("panel"), (std::vector<double>{1., 2.}));
    ASSERT_TRUE(description->parse());
    EXPECT_EQ(scalesOf("panel"), (std::vector<double>{1., 2.}));
    EXPECT_EQ(scalesOf("knob"), (std::vector<double>{1., 2.}));
}

TEST_F(ScaledBitmapTest, ViewsDrawTheRepresentationTheirZoomChooses)
{
    CView* root = description->createView("view", nullptr);
    ASSERT_NE(root, nullptr);
    auto* knob = dynamic_cast<CAnimKnob*>(root->asViewContainer()->getView(0));
    ASSERT_NE(knob, nullptr);
    auto window = makeOwned<OffscreenWindow>();
    // The root view is handed to the frame, and the frame is opened on the offscreen window so
    // renderAll has pixels to read back.
    auto* frame = new CFrame(root->getViewSize(), nullptr);
    frame->addView(root);
    ASSERT_TRUE(frame->open(PlatformWindowPtr(window.get())));

    struct Case
    {
        double zoom;
        bool takesTwoX;
    };
    // Zooms 1.0 and 1.25 keep the 1x pixels, while 1.5 and above switch to the 2x ones. The 2.5
    // case shows the 2x representation is still used above its own scale.
    for (const auto& c : {Case{1.0, false}, Case{1.25, false}, Case{1.5, true}, Case{2.5, true}})
    {
        ASSERT_TRUE(frame->setZoom(c.zoom));
        const auto at = [&](CCoord x, CCoord y) {
            // Points are mapped to window pixels by multiplying by the zoom and truncating: at
            // zoom 2.5 the point (12, 8) reads pixel (30, 20).
            return window->getPixel(static_cast<uint32_t>(x * c.zoom),
                                    static_cast<uint32_t>(y * c.zoom));
        };
        for (size_t step = 0; step < kKnobFrames.size(); ++step)
        {
            // The values 0, 0.5 and 1 select frames 0, 1 and 2 of the three-frame filmstrip,
            // matching the index into the colour lists.
            knob->setValueNormalized(static_cast<float>(step) * 0.5f);
            window->renderAll();
            const CColor expected = (c.takesTwoX ? kKnobFrames2x : kKnobFrames)[step];
            // the knob's first and last pixels of the frame, and its middle
            EXPECT_EQ(at(8, 4), expected) << "zoom " << c.zoom << " step " << step;
            EXPECT_EQ(at(12, 8), expected) << "zoom " << c.zoom << " step " << step;
            // This is the knob's bottom-right pixel, just inside the rect that ends at point (16,
            // 12): at zoom 1.5 it reads (23, 17).
            EXPECT_EQ(window->getPixel(static_cast<uint32_t>(16 * c.zoom) - 1,
                                       static_cast<uint32_t>(12 * c.zoom) - 1),
                      expected)
                << "zoom " << c.zoom << " step " << step;
        }
        // The middle of the panel, which sits at points 20 to 28, is white from panel_2x.png or
        // grey from panel.png.
        EXPECT_EQ(at(24, 8), c.takesTwoX ? kWhite : kGrey) << "zoom " << c.zoom;
        // the missing bitmap draws nothing: neither pixels nor the
        // container's colour, the panel below shows
        EXPECT_EQ(at(34, 8), kBlack) << "zoom " << c.zoom;
    }
    frame->close();
}
