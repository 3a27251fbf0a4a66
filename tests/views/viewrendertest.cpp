// One off-screen render of each custom view in a frame, probed at chosen
// pixels: lit and unlit segments with their glow, the mode switch's overlay,
// LEDs and highlight, and the knob's bitmap frame for its step.
#include "compknob.h"
#include "ledmeterview.h"
#include "modeswitch.h"
#include "imagetestsupport.h"
#include "testsupport.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/platform/platformfactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using namespace VSTGUI;
using namespace FenrowTest;

const CColor kBackdrop{100, 100, 100, 255};

struct Probe
{
    uint32_t x, y;
    CColor expected;
};

struct RenderedFrame
{
    explicit RenderedFrame(const CRect& size) : frame(size)
    {
        frame.frame->setBackgroundColor(kBackdrop);
    }
    CColor pixel(uint32_t x, uint32_t y)
    {
        frame.window->renderAll();
        return frame.window->getPixel(x, y);
    }
    void expectPixels(std::initializer_list<Probe> probes)
    {
        frame.window->renderAll();
        for (const auto& p : probes)
            EXPECT_TRUE(colorNear(frame.window->getPixel(p.x, p.y), p.expected))
                << "at " << p.x << ", " << p.y;
    }
    OffscreenFrame frame;
};

TEST(ViewRenderTest, MeterShowsLitAndUnlitSegmentsWithGlowInTheGaps)
{
    RenderedFrame r(CRect(0, 0, 140, 40));
    auto meter = new Karsel::LEDMeterView(CRect(10, 10, 130, 30));
    meter->setValue(0.35714287f); // -42 dB: two segments
    r.frame.frame->addView(meter);
    r.expectPixels({
        {14, 20, {0, 255, 0, 255}},   // segment 0, lit
        {24, 20, {0, 255, 0, 255}},   // segment 1, lit
        {64, 20, {10, 42, 10, 255}},  // segment 5, unlit low
        {108, 20, {42, 42, 10, 255}}, // segment 9, unlit mid
        {125, 20, {42, 10, 10, 255}}, // segment 11, unlit high
        {70, 20, {0, 0, 0, 255}},     // the gap between two unlit segments
        {5, 20, kBackdrop},           // outside the view nothing is drawn
    });
    // between the two lit segments the glow shows, green over black
    const CColor glow = r.pixel(19, 20);
    EXPECT_EQ(glow.red, 0);
    EXPECT_EQ(glow.blue, 0);
    EXPECT_GT(glow.green, 30);
    EXPECT_LT(glow.green, 200);
}

TEST(ViewRenderTest, SwitchDarkensTheSelectedButtonAndLightsItsLED)
{
    RenderedFrame r(CRect(0, 0, 140, 60));
    auto modeSwitch = new Karsel::ModeSwitch(CRect(10, 10, 130, 50));
    modeSwitch->setButtonRects("0,0,40,40;40,0,80,40;80,0,120,40");
    modeSwitch->setLEDSpots("20,20,6;60,20,6;100,20,6");
    modeSwitch->setValueNormalized(0.5f);
    r.frame.frame->addView(modeSwitch);
    r.expectPixels({
        {12, 45, kBackdrop},            // button 0: no face of its own
        {52, 45, {77, 77, 77, 255}},    // button 1 under the overlay
        {30, 30, {44, 31, 8, 255}},     // LED 0, unlit
        {110, 30, {44, 31, 8, 255}},    // LED 2, unlit
        {73, 33, {255, 176, 26, 255}},  // LED 1, lit
        {68, 28, {255, 222, 160, 255}}, // its highlight dot
    });
    // the glow just outside the lit LED tints the overlay towards amber
    const CColor glow = r.pixel(77, 29);
    EXPECT_GT(glow.red, 100);
    EXPECT_LT(glow.blue, 70);
    // an unlit LED has no glow
    EXPECT_TRUE(colorNear(r.pixel(37, 29), kBackdrop));
}

// A scratch PNG of three 20 x 20 frames, red, green and blue from the top.
struct FramesBitmap
{
    FramesBitmap()
    {
        writeFramesPNG(folder.path / "knob.png", 20, 20, 1, {kRed, kGreen, kBlue});
        bitmap = makeOwned<CBitmap>(
            getPlatformFactory().createBitmapFromPath((folder.path / "knob.png").string().c_str()));
    }
    ResourceFolder folder;
    SharedPointer<CBitmap> bitmap;
};

TEST(ViewRenderTest, KnobShowsTheBitmapFrameOfItsStep)
{
    const FramesBitmap frames;
    RenderedFrame r(CRect(0, 0, 60, 40));
    auto knob = new Karsel::CompKnob(CRect(20, 10, 40, 30));
    knob->setBackground(frames.bitmap);
    knob->setStepCount(3);
    r.frame.frame->addView(knob);
    const struct
    {
        float value;
        CColor color;
    } cases[] = {{0.5f, {0, 255, 0, 255}}, {0.8f, {0, 0, 255, 255}}, {0.2f, {255, 0, 0, 255}}};
    for (const auto& c : cases)
    {
        knob->setValue(c.value);
        EXPECT_TRUE(colorNear(r.pixel(30, 20), c.color)) << c.value;
    }
    EXPECT_TRUE(colorNear(r.pixel(10, 20), kBackdrop));
}

} // namespace
