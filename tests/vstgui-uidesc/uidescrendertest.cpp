// The test description built into a frame and drawn off screen: colours
// probed at chosen pixels of each view.
#include "testswatch.h"
#include "uidesctestsupport.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"
#include "vstgui/uidescription/uidescription.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using FenrowTest::ResourceFolder;

namespace
{

class RenderTest : public testing::Test
{
protected:
    ResourceFolder resources;
    FenrowTest::TestSwatchCreator swatchCreator;
    SharedPointer<UIDescription> description{
        makeOwned<UIDescription>(CResourceDescription("uidesctest.uidesc"))};
    SharedPointer<OffscreenWindow> window{makeOwned<OffscreenWindow>()};
    CFrame* frame{nullptr};
    CView* root{nullptr};

    void SetUp() override
    {
        ASSERT_TRUE(description->parse());
        root = description->createView("view", nullptr);
        ASSERT_NE(root, nullptr);
        frame = new CFrame(root->getViewSize(), nullptr);
        frame->addView(root);
        ASSERT_TRUE(frame->open(PlatformWindowPtr(window.get())));
    }

    void TearDown() override
    {
        if (frame)
            frame->close();
    }

    CAnimKnob* knob(uint32_t index) const
    {
        return dynamic_cast<CAnimKnob*>(root->asViewContainer()->getView(index));
    }

    void expectPixel(uint32_t x, uint32_t y, const CColor& expected) const
    {
        const CColor actual = window->getPixel(x, y);
        EXPECT_EQ(actual, expected)
            << "at " << x << ", " << y << ": got " << int(actual.red) << ' ' << int(actual.green)
            << ' ' << int(actual.blue) << ' ' << int(actual.alpha);
    }
};

const CColor kPanel(0x20, 0x30, 0x40, 0xff);

} // namespace

TEST_F(RenderTest, ViewsDrawWhereTheDescriptionPutsThem)
{
    window->renderAll();
    expectPixel(2, 2, kPanel);
    expectPixel(199, 99, kPanel);
    // The panel's bitmap; a container with a bitmap draws it instead of its
    // (red) background colour.
    expectPixel(101, 1, ResourceFolder::kBackColor);
    expectPixel(139, 39, ResourceFolder::kBackColor);
    expectPixel(160, 45, kPanel);
    // Both knobs show their first frame at value 0.
    expectPixel(20, 20, ResourceFolder::kFrameColors[0]);
    expectPixel(50, 20, ResourceFolder::kFrameColors[0]);
    // The knob whose bitmap is missing draws nothing.
    expectPixel(80, 20, kPanel);
    // The swatch fills its rectangle inset by 5.
    expectPixel(170, 75, CColor(0, 255, 0, 255));
    expectPixel(152, 62, kPanel);
    // The unknown class's label was never made: nothing over the panel.
    expectPixel(195, 55, kPanel);

    // The label: a black back with text in the text colour somewhere on it.
    int lightPixels = 0;
    for (uint32_t y = 60; y < 90; ++y)
    {
        for (uint32_t x = 10; x < 90; ++x)
        {
            const CColor c = window->getPixel(x, y);
            if (c.red > 128 && c.green > 112)
                ++lightPixels;
            else
                EXPECT_LT(c.red + c.green + c.blue, 3 * 0xf0) << x << ", " << y;
        }
    }
    EXPECT_GT(lightPixels, 10);
    expectPixel(88, 62, kBlackCColor);
}

TEST_F(RenderTest, KnobFramesFollowTheValue)
{
    for (int frameIndex = 0; frameIndex < 3; ++frameIndex)
    {
        const float value = frameIndex * 0.5f;
        knob(1)->setValueNormalized(value);
        knob(2)->setValueNormalized(value);
        window->renderAll();
        expectPixel(20, 20, ResourceFolder::kFrameColors[frameIndex]);
        expectPixel(50, 20, ResourceFolder::kFrameColors[frameIndex]);
    }
}
