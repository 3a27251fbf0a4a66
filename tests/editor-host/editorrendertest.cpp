// The whole editor as the controller builds it on the bundle's own panel,
// drawn off screen at zoom 75 % and 125 % with the host's content scale 1
// and 2, with known settings and meter values: probes of chosen pixels
// whose colours follow from the layout and the views' colour rules, and the
// panel's bitmaps compared with the artwork itself, which shows that the
// representation nearest to the scale is drawn (2x at content scale 2).
// Each picture is kept beside the test as editor-<zoom>-<scale>x.png.
#include "panelprobes.h"

#include "editortestsupport.h"
#include "fenroweditor.h"

#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/platform/platformfactory.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace PanelProbe;
using namespace Steinberg;
using EditorTest::GrantingPlugFrame;
using VSTGUI::OffscreenWindow;

// Renders the controller's editor into an off-screen window once per RenderCase, in SetUp, and
// every test then reads pixels from that one picture. SetUp sets the parameters, creates the view,
// applies the content scale, attaches it to a frame that grants resizes, changes the zoom if
// needed and renders. pixelAt and differenceFromArt map panel points to window pixels through
// toPixel at zoom times content scale. ArtReference repaints the bundle's PNGs with cairo at that
// same scale, so whole regions can be compared with the artwork; kResources feeds both the
// library's resource path and those PNG loads.
const std::string kResources = FENROW_RESOURCES_DIR;

// What the panel is set to before it opens.
constexpr int kInputStep = 45;  // +15 dB
// Steps count in decibels from the centre step 30: 12 - 30 = -18, as 45 - 30 = +15.
constexpr int kOutputStep = 12; // -18 dB
// A mode index; setSettings stores it as index * 0.5, so 2 becomes 1.0.
constexpr int kSlow = 2;
// Lit segments of each level meter; the output's left one above 0 dB.
struct LevelMeterSetting
{
    Vst::ParamID id;
    L::Rect rect;
    // Segments expected on, counted from the bottom; 0 leaves the meter's value at 0.
    int lit;
};
// One table drives both setSettings and the meter test, so what is set and what is checked cannot
// drift apart.
const LevelMeterSetting kLevelMeters[] = {
    {Karsel::kParamInputMeterL, L::kInputMeterL, 11},
    {Karsel::kParamInputMeterR, L::kInputMeterR, 5},
    {Karsel::kParamOutputMeterL, L::kOutputMeterL, L::kLevelSegments},
    {Karsel::kParamOutputMeterR, L::kOutputMeterR, 0},
};
constexpr int kReductionLit = 4; // 8 dB

// The last step maps to 1.0 and step 0 to 0.0.
double stepValue(int step)
{
    return step / static_cast<double>(L::kKnobSteps - 1);
}

//------------------------------------------------------------------------
struct CairoSurfaceDeleter
{
    // Lets unique_ptr own cairo surfaces, so every early return or failed assertion still destroys
    // them.
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

Surface loadPng(const std::string& name)
{
    // On a missing or bad file cairo hands back an error surface rather than null, so the status
    // check reports it and the surface is still returned.
    Surface png(cairo_image_surface_create_from_png((kResources + "/" + name).c_str()));
    EXPECT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS) << name;
    return png;
}

// The panel's artwork alone, drawn the way the library draws bitmaps (a good
// filter, edges padded) from the representation of one scale: background and
// knob frames, at the window's scale.
class ArtReference
{
public:
    // The picture is sized like the window, e.g. the panel times 2.5 for zoom 1.25 at content
    // scale 2.
    ArtReference(int bitmapScale, double windowScale)
        : bitmapScale(bitmapScale), windowScale(windowScale),
          background(loadPng(name(L::kBackgroundBitmap))), knobStrip(loadPng(name(L::kKnobBitmap))),
          picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                             static_cast<int>(std::lround(L::kPanelWidth * windowScale)),
                                             static_cast<int>(std::lround(L::kPanelHeight * windowScale))))
    {
        cairo_t* cr = cairo_create(picture.get());
        // Bitmap pixels are scaled by window scale over bitmap scale: 2x art at scale 2.5 is drawn
        // at 1.25, 1x art at 0.75 at 0.75.
        cairo_scale(cr, windowScale / bitmapScale, windowScale / bitmapScale);
        paint(cr, background.get());
        cairo_destroy(cr);
    }

    // Draws frame `step` of the knob strip into the knob's place.
    void drawKnob(L::Point centre, int step)
    {
        // Frames are stacked down the strip, so frame `step` starts at step times the frame size
        // in the bitmap's own pixels, doubled in the 2x art.
        const double frame = L::kKnobFrameSize * bitmapScale;
        Surface part(cairo_surface_create_for_rectangle(knobStrip.get(), 0., step * frame, frame,
                                                        frame));
        const L::Rect place = L::knobFrame(centre);
        cairo_t* cr = cairo_create(picture.get());
        cairo_rectangle(cr, place.left * windowScale, place.top * windowScale,
                        place.width() * windowScale, place.height() * windowScale);
        // Without the clip, the padded extend would smear the frame's edge pixels over the whole
        // picture.
        cairo_clip(cr);
        cairo_translate(cr, place.left * windowScale, place.top * windowScale);
        cairo_scale(cr, windowScale / bitmapScale, windowScale / bitmapScale);
        paint(cr, part.get());
        cairo_destroy(cr);
    }

    Rgb pixel(int x, int y) const
    {
        cairo_surface_flush(picture.get());
        const auto* row = cairo_image_surface_get_data(picture.get()) +
                          static_cast<size_t>(y) * cairo_image_surface_get_stride(picture.get());
        // RGB24 keeps each pixel in a native 32-bit word whose top byte is unused; the mask leaves
        // 0xRRGGBB.
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
    }

private:
    std::string name(const char* bitmap) const
    {
        // Only the 2x representation carries the suffix.
        return std::string(bitmap) + (bitmapScale == 2 ? L::kHiDPISuffix : "") + ".png";
    }

    static void paint(cairo_t* cr, cairo_surface_t* source)
    {
        cairo_set_source_surface(cr, source, 0., 0.);
        // Pad and the good filter follow how the library draws bitmaps, so edges and in-between
        // pixels match the window.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }

    int bitmapScale;
    double windowScale;
    Surface background;
    Surface knobStrip;
    Surface picture;
};

//------------------------------------------------------------------------
struct RenderCase
{
    double zoom;
    double contentScale;
    // Set by hand in each case; the tests compare against it rather than deriving it.
    int bitmapScale; // the representation nearest to zoom x content scale

    double scale() const { return zoom * contentScale; }
};

std::string caseName(const testing::TestParamInfo<RenderCase>& info)
{
    // E.g. zoom 1.25 at content scale 2 gives "Zoom125ContentScale2".
    return "Zoom" + std::to_string(std::lround(info.param.zoom * 100.)) + "ContentScale" +
           std::to_string(std::lround(info.param.contentScale));
}

// GoogleTest uses this to print the case in failure messages.
void PrintTo(const RenderCase& c, std::ostream* os)
{
    *os << "zoom " << c.zoom << ", content scale " << c.contentScale;
}

class EditorRender : public testing::TestWithParam<RenderCase>
{
protected:
    void SetUp() override
    {
        // Set before the view exists so the editor loads its bitmaps from the same directory as
        // ArtReference.
        VSTGUI::getPlatformFactory().asLinuxFactory()->setResourcePath(kResources);
        controller = owned(new Karsel::FenrowCompController);
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        // Done before createView so the editor opens already showing these values.
        setSettings();

        view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
        ASSERT_TRUE(scaling);
        // The content scale goes in before attaching, so the first window is already at that
        // scale.
        ASSERT_EQ(scaling->setContentScaleFactor(static_cast<float>(GetParam().contentScale)),
                  kResultOk);
        plugFrame = owned(new GrantingPlugFrame);
        view->setFrame(plugFrame);
        ASSERT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultTrue);
        // The off-screen window is only reachable through the support code's record of the last
        // one made.
        window = EditorTest::lastWindow();
        ASSERT_NE(window, nullptr);
        if (GetParam().zoom != Karsel::kDefaultZoom)
        {
            dynamic_cast<Karsel::FenrowEditor*>(view.get())->setZoomFactor(GetParam().zoom);
            // A zoom change must reach the frame as exactly one resize request; at the default
            // zoom none is expected.
            ASSERT_EQ(plugFrame->requests.size(), 1u);
        }
        window->renderAll();
        // E.g. zoom 0.75 at content scale 2 writes editor-75-2x.png.
        window->writePNG(std::string(FENROW_EDITOR_RENDER_DIR) + "/editor-" +
                         std::to_string(std::lround(GetParam().zoom * 100.)) + "-" +
                         std::to_string(std::lround(GetParam().contentScale)) + "x.png");
    }

    void TearDown() override
    {
        if (view)
        {
            // The view is detached before its frame is cleared and the controller terminated last,
            // the reverse of SetUp.
            view->removed();
            view->setFrame(nullptr);
        }
        view = nullptr;
        if (controller)
            controller->terminate();
    }

    void setSettings()
    {
        controller->setParamNormalized(Karsel::kParamInput, stepValue(kInputStep));
        controller->setParamNormalized(Karsel::kParamOutput, stepValue(kOutputStep));
        controller->setParamNormalized(Karsel::kParamMode, kSlow * 0.5);
        controller->setParamNormalized(Karsel::kParamDetector, 1.);
        for (const auto& meter : kLevelMeters)
            controller->setParamNormalized(
                meter.id, meter.lit == 0 ? 0. : levelValueLighting(meter.lit - 1));
        controller->setParamNormalized(Karsel::kParamGainReduction,
                                       reductionValueLighting(kReductionLit));
    }

    double scale() const { return GetParam().scale(); }

    Rgb pixelAt(L::Point p) const
    {
        const Pixel px = toPixel(p, scale());
        const auto c =
            window->getPixel(static_cast<uint32_t>(px.x), static_cast<uint32_t>(px.y));
        // The window's channels are packed into the same 0xRRGGBB form the probes use.
        return static_cast<Rgb>(c.red) << 16 | static_cast<Rgb>(c.green) << 8 | c.blue;
    }

    // The mean difference per colour channel between the window and the
    // artwork over a part of the panel.
    double differenceFromArt(const ArtReference& art, const L::Rect& part) const
    {
        const Pixel from = toPixel({part.left, part.top}, scale());
        // The rectangle's corners become window pixels, and the loops treat it as half open.
        const Pixel to = toPixel({part.right, part.bottom}, scale());
        double sum = 0.;
        long count = 0;
        for (int y = from.y; y < to.y; ++y)
        {
            for (int x = from.x; x < to.x; ++x)
            {
                const auto c =
                    window->getPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                const Rgb a = art.pixel(x, y);
                sum += std::abs(c.red - red(a)) + std::abs(c.green - green(a)) +
                       std::abs(c.blue - blue(a));
                // Three channels per pixel, so the result is the mean per channel; an empty
                // rectangle yields 0.
                count += 3;
            }
        }
        return count ? sum / count : 0.;
    }

    IPtr<Karsel::FenrowCompController> controller;
    IPtr<GrantingPlugFrame> plugFrame;
    IPtr<IPlugView> view;
    OffscreenWindow* window{nullptr};
};

TEST_P(EditorRender, TheWindowIsThePanelAtZoomTimesContentScale)
{
    const VSTGUI::CRect size = window->getSize();
    EXPECT_EQ(size.getWidth(), std::lround(L::kPanelWidth * scale()));
    EXPECT_EQ(size.getHeight(), std::lround(L::kPanelHeight * scale()));
}

TEST_P(EditorRender, LevelMetersLightTheirSegmentsUpToTheirValues)
{
    for (const auto& meter : kLevelMeters)
    {
        for (int segment = 0; segment < L::kLevelSegments; ++segment)
        {
            const Rgb expected =
                segment < meter.lit ? levelOnColour(segment) : levelOffColour(segment);
            EXPECT_TRUE(near(pixelAt(levelSegmentCentre(meter.rect, segment)), expected))
                << "meter " << meter.id << " segment " << segment << ": " << std::hex
                << pixelAt(levelSegmentCentre(meter.rect, segment)) << " instead of " << expected;
        }
    }
}

TEST_P(EditorRender, TheGainReductionMeterLightsFromTheRight)
{
    for (int segment = 0; segment < L::kReductionSegments; ++segment)
        EXPECT_TRUE(near(pixelAt(reductionSegmentCentre(segment)),
                         segment < kReductionLit ? kAmberOn : kAmberOff))
            << "segment " << segment;
}

TEST_P(EditorRender, SlowIsLitAndItsButtonDarkened)
{
    for (int mode = 0; mode < L::kModeCount; ++mode)
        EXPECT_TRUE(near(pixelAt(modeLEDBody(mode)), mode == kSlow ? kAmberOn : kAmberOff, 8))
            << L::kModeNames[static_cast<size_t>(mode)];

    // The buttons' faces are alike; the selected one lies under the overlay.
    const Rgb fast = pixelAt(modeButtonFace(0));
    EXPECT_TRUE(near(pixelAt(modeButtonFace(1)), fast, 1));
    // The overlay darkens each channel by the factor 1 - kOverlayAlpha, e.g. a channel of 200
    // becomes lround(200 * (1 - kOverlayAlpha)).
    const auto darkened = [](int channel)
    { return static_cast<Rgb>(std::lround(channel * (1. - kOverlayAlpha))); };
    const Rgb expected = darkened(red(fast)) << 16 | darkened(green(fast)) << 8 | darkened(blue(fast));
    EXPECT_TRUE(near(pixelAt(modeButtonFace(kSlow)), expected, 2))
        << std::hex << pixelAt(modeButtonFace(kSlow)) << " instead of " << expected;
}

TEST_P(EditorRender, KnobsShowTheFrameOfTheirStep)
{
    for (const auto& [centre, step] :
         {std::pair{L::kInputKnobCentre, kInputStep}, std::pair{L::kOutputKnobCentre, kOutputStep}})
    {
        SCOPED_TRACE(step);
        EXPECT_GT(luminance(pixelAt(knobMark(centre, step))), 200.);
        // The centre step's mark stays dark, showing the face is not the default frame.
        EXPECT_LT(luminance(pixelAt(knobMark(centre, L::kKnobCentreStep))), 100.);

        // The knob's square is that frame of the strip, not a neighbour.
        const L::Rect place = L::knobFrame(centre);
        std::vector<double> differences;
        for (const int frame : {step - 1, step, step + 1})
        {
            // A fresh reference per frame, since drawKnob paints over the picture it keeps.
            ArtReference art(GetParam().bitmapScale, scale());
            art.drawKnob(centre, frame);
            differences.push_back(differenceFromArt(art, place));
        }
        EXPECT_LT(differences[1], 0.5);
        EXPECT_GT(differences[0], differences[1] + 1.);
        // The correct frame must beat both neighbours by more than 1 per channel, so an off-by-one
        // frame fails.
        EXPECT_GT(differences[2], differences[1] + 1.);
    }
}

TEST_P(EditorRender, ReadoutsShowText)
{
    const auto isAmber = [](Rgb c) { return red(c) > 150 && green(c) > 80 && green(c) < 200 && blue(c) < 90; };
    for (const L::Rect& readout : {L::kInputReadout, L::kOutputReadout, L::kDetectorReadout})
    {
        int amber = 0;
        // Stepping 1 / scale panel units visits about one window pixel per sample.
        for (double y = readout.top; y < readout.bottom; y += 1. / scale())
            for (double x = readout.left; x < readout.right; x += 1. / scale())
                amber += isAmber(pixelAt({x, y})) ? 1 : 0;
        // The amber count grows with the area in window pixels, so the threshold scales with scale
        // squared.
        EXPECT_GT(amber, 40. * scale() * scale());
    }
}

// The header's lettering is drawn from the bitmap representation nearest to
// the scale: it matches that artwork, and the other one, sharper or more
// blurred, noticeably less.
TEST_P(EditorRender, TheBitmapsNearestToTheScaleAreDrawn)
{
    const L::Rect header{0., 0., L::kPanelWidth, L::kHeaderHeight};
    // The other representation: 1x when 2x is expected, and the reverse.
    const int other = GetParam().bitmapScale == 2 ? 1 : 2;
    const double nearest = differenceFromArt(ArtReference(GetParam().bitmapScale, scale()), header);
    const double farther = differenceFromArt(ArtReference(other, scale()), header);
    EXPECT_LT(nearest, 0.5);
    // A gap of 2 shows the lettering really came from the nearest art, not merely something close
    // to both.
    EXPECT_GT(farther, nearest + 2.) << "nearest " << nearest;
}

// Zoom times content scale 0.75 and 1.25 take the 1x bitmaps; 1.5 (a tie,
// which goes to the larger) and 2.5 take the 2x ones.
INSTANTIATE_TEST_SUITE_P(Scales, EditorRender,
                         testing::Values(RenderCase{0.75, 1., 1}, RenderCase{1.25, 1., 1},
                                         RenderCase{0.75, 2., 2}, RenderCase{1.25, 2., 2}),
                         caseName);

} // namespace
