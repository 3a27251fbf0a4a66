// The generated panel as the editor builds it: the UI description read by
// the GUI library with the custom views registered, every view made with
// the layout's geometry, text in the bundle's own font, and an off-screen
// picture in which the views draw their state where the background's
// scales say. The picture is kept as panel-preview.png beside the test (or
// where FENROW_PANEL_PICTURE says).
#include "panellayout.h"

#include "compknob.h"
#include "customviews.h"
#include "ledmeterview.h"
#include "meterlaw.h"
#include "modeswitch.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cparamdisplay.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/uidescription/uidescription.h"

#include "guitestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

namespace L = Karsel::PanelLayout;
using namespace VSTGUI;

// Fixture that builds the panel the way the editor does: the UI description is parsed, its
// template turned into a view tree, and that tree put in a frame opened on an off-screen window,
// so tests can both inspect the views and read the pixels they render.
class PanelViews : public testing::Test
{
protected:
    SharedPointer<UIDescription> description;
    SharedPointer<OffscreenWindow> window{makeOwned<OffscreenWindow>()};
    CFrame* frame{nullptr};
    CViewContainer* root{nullptr};

    // The order matters: the resource path is set before the description is read so its file and
    // fonts resolve, and the custom view creators are registered before createView, or the
    // template's custom classes could not be built.
    void SetUp() override
    {
        FenrowTest::setLibraryResourcePath(FENROW_PANEL_RESOURCES_DIR);
        Karsel::registerCustomViewCreators();
        description = makeOwned<UIDescription>(CResourceDescription(L::kUIDescriptionFile));
        ASSERT_TRUE(description->parse());
        CView* view = description->createView(L::kTemplateName, nullptr);
        ASSERT_NE(view, nullptr);
        // The frame takes the template's own size, so the off-screen picture is exactly as large
        // as the panel; it gets no editor.
        frame = new CFrame(view->getViewSize(), nullptr);
        frame->addView(view);
        root = view->asViewContainer();
        ASSERT_NE(root, nullptr);
        // Opening on the off-screen window gives the frame a platform window to draw into, which
        // pixel() later reads from.
        ASSERT_TRUE(frame->open(PlatformWindowPtr(window.get())));
    }

    // frame stays null when SetUp stops at an earlier ASSERT, hence the check before closing.
    void TearDown() override
    {
        if (frame)
            frame->close();
    }

    // Searches only the root's direct children and returns the first of type View with the tag, or
    // null. The type matters: the input knob and its readout share kParamInput, so
    // viewWithTag<CompKnob> and viewWithTag<CParamDisplay> find different views.
    template <typename View> View* viewWithTag(int32_t tag) const
    {
        for (uint32_t i = 0; i < root->getNbViews(); ++i)
        {
            auto* view = dynamic_cast<View*>(root->getView(i));
            if (view && view->getTag() == tag)
                return view;
        }
        return nullptr;
    }

    // Coordinates are truncated to whole pixels, so x = 10.7 reads pixel column 10.
    CColor pixel(double x, double y) const
    {
        return window->getPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    }
};

// Each edge is compared exactly: the views must carry the layout's numbers unchanged.
void expectRect(const CRect& actual, const L::Rect& expected)
{
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

// One level meter: its parameter tag and the rectangle the layout gives it.
struct MeterCase
{
    int32_t tag;
    L::Rect rect;
};

TEST_F(PanelViews, EveryViewIsBuiltWithTheLayoutsGeometry)
{
    expectRect(root->getViewSize(), {0., 0., L::kPanelWidth, L::kPanelHeight});
    // 11 = four level meters, one gain-reduction meter, two knobs, three readouts and one mode
    // switch, each checked below.
    EXPECT_EQ(root->getNbViews(), 11u);

    for (const MeterCase& level : {MeterCase{Karsel::kParamInputMeterL, L::kInputMeterL},
                                   MeterCase{Karsel::kParamInputMeterR, L::kInputMeterR},
                                   MeterCase{Karsel::kParamOutputMeterL, L::kOutputMeterL},
                                   MeterCase{Karsel::kParamOutputMeterR, L::kOutputMeterR}})
    {
        SCOPED_TRACE(level.tag);
        const auto* meter = viewWithTag<Karsel::LEDMeterView>(level.tag);
        ASSERT_NE(meter, nullptr);
        expectRect(meter->getViewSize(), level.rect);
        EXPECT_EQ(meter->numSegments, L::kLevelSegments);
        EXPECT_EQ(meter->segmentGap, L::kLevelSegmentGap);
        EXPECT_FALSE(meter->horizontal);
        EXPECT_FALSE(meter->inverted);
        EXPECT_FALSE(meter->reductionScheme);
    }
    const auto* reduction = viewWithTag<Karsel::LEDMeterView>(Karsel::kParamGainReduction);
    ASSERT_NE(reduction, nullptr);
    expectRect(reduction->getViewSize(), L::kReductionMeter);
    EXPECT_EQ(reduction->numSegments, L::kReductionSegments);
    EXPECT_EQ(reduction->segmentGap, L::kReductionSegmentGap);
    EXPECT_TRUE(reduction->horizontal);
    EXPECT_EQ(reduction->inverted, L::kReductionInverted);
    EXPECT_TRUE(reduction->reductionScheme);

    for (const auto& [tag, centre] : {std::pair{Karsel::kParamInput, L::kInputKnobCentre},
                                      std::pair{Karsel::kParamOutput, L::kOutputKnobCentre}})
    {
        SCOPED_TRACE(tag);
        const auto* knob = viewWithTag<Karsel::CompKnob>(tag);
        ASSERT_NE(knob, nullptr);
        expectRect(knob->getViewSize(), L::knobFrame(centre));
        EXPECT_EQ(knob->stepCount, L::kKnobSteps);
        EXPECT_EQ(knob->coarseStep, L::kKnobCoarseStep);
        EXPECT_NE(knob->getDrawBackground(), nullptr);
        EXPECT_TRUE(knob->wantsFocus()) << "a clicked knob takes the arrow keys";
    }

    for (const auto& [tag, rect] : {std::pair{Karsel::kParamInput, L::kInputReadout},
                                    std::pair{Karsel::kParamOutput, L::kOutputReadout},
                                    std::pair{Karsel::kParamDetector, L::kDetectorReadout}})
    {
        SCOPED_TRACE(tag);
        const auto* readout = viewWithTag<CParamDisplay>(tag);
        ASSERT_NE(readout, nullptr);
        expectRect(readout->getViewSize(), rect);
    }

    const auto* modes = viewWithTag<Karsel::ModeSwitch>(Karsel::kParamMode);
    ASSERT_NE(modes, nullptr);
    expectRect(modes->getViewSize(), L::kModeSwitch);
    ASSERT_EQ(modes->buttonRects.size(), static_cast<size_t>(L::kModeCount));
    ASSERT_EQ(modes->ledSpots.size(), static_cast<size_t>(L::kModeCount));
    for (int32_t i = 0; i < L::kModeCount; ++i)
    {
        // The switch keeps its button rectangles and LED spots in its own coordinates, so the
        // layout's panel positions are shifted by the switch's top-left corner before comparing.
        expectRect(modes->buttonRects[static_cast<size_t>(i)],
                   L::modeButton(i).moved(-L::kModeSwitch.left, -L::kModeSwitch.top));
        EXPECT_EQ(modes->ledSpots[static_cast<size_t>(i)].x, L::modeLED(i).x - L::kModeSwitch.left);
        EXPECT_EQ(modes->ledSpots[static_cast<size_t>(i)].y, L::modeLED(i).y - L::kModeSwitch.top);
        EXPECT_EQ(modes->ledSpots[static_cast<size_t>(i)].radius, L::kModeLEDRadius);
    }
}

// Compares red, green and blue within the tolerance on each channel; alpha is ignored.
bool near(const CColor& a, const CColor& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// A set panel drawn at zoom 1: the views draw their state exactly where the
// background's scales and hardware say.
TEST_F(PanelViews, ViewsDrawTheirStateOnTheBakedScales)
{
    constexpr int32_t kLevelMark = 9;     // -12 dB
    constexpr int32_t kReductionMark = 4; // 8 dB
    // levelMarkDb(9) + 2 lies between marks 9 and 10, so segments 0 to 9 light and segment 10
    // stays dark; the checks below probe one pixel above each of those two marks, inside segments
    // 9 and 10.
    const double levelDb = L::levelMarkDb(kLevelMark) + 2.;
    for (int32_t tag : {Karsel::kParamInputMeterL, Karsel::kParamInputMeterR,
                        Karsel::kParamOutputMeterL, Karsel::kParamOutputMeterR})
        viewWithTag<Karsel::LEDMeterView>(tag)->setValueNormalized(
            static_cast<float>((levelDb - Karsel::kMeterFloorDb) / Karsel::kMeterRangeDb));
    // The reduction value of mark 4 lights exactly 4 segments, so the lit bar ends at
    // reductionMarkX(4).
    viewWithTag<Karsel::LEDMeterView>(Karsel::kParamGainReduction)
        ->setValueNormalized(
            static_cast<float>(L::reductionMarkDb(kReductionMark) / Karsel::kGainReductionRangeDb));
    constexpr int32_t kInputStep = L::kKnobSteps - 1; // +30 dB
    // The last step maps to normalised 1.
    viewWithTag<Karsel::CompKnob>(Karsel::kParamInput)
        ->setValueNormalized(static_cast<float>(kInputStep) / (L::kKnobSteps - 1));
    viewWithTag<Karsel::CompKnob>(Karsel::kParamOutput)->setValueNormalized(0.f); // -30 dB
    viewWithTag<Karsel::ModeSwitch>(Karsel::kParamMode)->setValueNormalized(1.f); // SLOW
    // the widest texts the parameters show, as the editor's binding would
    const std::pair<int32_t, std::string> texts[] = {
        {Karsel::kParamInput, "+30 dB"},
        {Karsel::kParamOutput, "-30 dB"},
        {Karsel::kParamDetector, "Sidechain"},
    };
    for (const auto& [tag, text] : texts)
    {
        // Replaces the readout's formatting so it shows the fixed text whatever its value; the
        // init-capture copies the string into the lambda, which outlives the loop.
        viewWithTag<CParamDisplay>(tag)->setValueToStringFunction2(
            [text = text](float, std::string& result, CParamDisplay*)
            {
                result = text;
                return true;
            });
    }
    // Everything is drawn into the off-screen picture once, before any pixel is read or the PNG
    // written.
    window->renderAll();
    const char* picture = std::getenv("FENROW_PANEL_PICTURE");
    EXPECT_TRUE(window->writePNG(picture ? picture : FENROW_PANEL_PREVIEW_PNG));

    // Level meters: lit (yellow) just above the -12 dB mark, unlit just
    // above the -8 dB one.
    const CColor midOn(255, 255, 0, 255);
    const CColor midOff(42, 42, 10, 255);
    for (const L::Rect& meter :
         {L::kInputMeterL, L::kInputMeterR, L::kOutputMeterL, L::kOutputMeterR})
    {
        EXPECT_TRUE(near(pixel(meter.centreX(), L::levelMarkY(kLevelMark) - 1.), midOn));
        EXPECT_TRUE(near(pixel(meter.centreX(), L::levelMarkY(kLevelMark + 1) - 1.), midOff));
    }

    // Gain reduction: the lit bar ends at the 8 dB mark.
    const double barY = L::kReductionMeter.centreY();
    // One pixel right of the mark lies inside segment 3, the last lit one; the gap plus two pixels
    // to the left lands in segment 4, which stays dark.
    EXPECT_TRUE(near(pixel(L::reductionMarkX(kReductionMark) + 1., barY), CColor(255, 176, 26)));
    EXPECT_TRUE(near(pixel(L::reductionMarkX(kReductionMark) - L::kReductionSegmentGap - 2., barY),
                     CColor(44, 31, 8)));

    // The input knob's mark points at the dial's +30 dB.
    const double a = L::knobStepDegrees(kInputStep) * 3.14159265358979 / 180.;
    // The probe point is halfway along the knob's mark line, at the step's angle measured
    // clockwise from straight up; y grows downward, hence the minus on the cosine.
    const double r = (L::kKnobMarkInner + L::kKnobMarkOuter) / 2.;
    const CColor mark =
        pixel(L::kInputKnobCentre.x + r * std::sin(a), L::kInputKnobCentre.y - r * std::cos(a));
    // Only red and green are checked, both high, so the mark is drawn light at that point.
    EXPECT_GT(mark.red, 200);
    EXPECT_GT(mark.green, 200);

    // Each readout shows its text in amber, clear of the window's ends.
    const auto isAmber = [](const CColor& c)
    { return c.red > 150 && c.green > 80 && c.green < 200 && c.blue < 90; };
    // Every pixel of each readout is classed by isAmber; more than 60 amber pixels show the text
    // was drawn, and the columns 2 pixels in from the left and 3 in from the right must stay free
    // of amber on every row, so the text keeps clear of the window's ends.
    for (const L::Rect& readout : {L::kInputReadout, L::kOutputReadout, L::kDetectorReadout})
    {
        int amber = 0;
        for (double y = readout.top; y < readout.bottom; ++y)
        {
            for (double x = readout.left; x < readout.right; ++x)
                amber += isAmber(pixel(x, y)) ? 1 : 0;
            EXPECT_FALSE(isAmber(pixel(readout.left + 2., y)));
            EXPECT_FALSE(isAmber(pixel(readout.right - 3., y)));
        }
        EXPECT_GT(amber, 60);
    }

    // SLOW's LED is lit in its socket, FAST's is not.
    const double offset = L::kModeLEDRadius * 0.5;
    // Each LED is probed half a radius right of and below its centre, with a looser tolerance of
    // 8; mode 2 must be lit and mode 0 dark.
    EXPECT_TRUE(
        near(pixel(L::modeLED(2).x + offset, L::modeLED(2).y + offset), CColor(255, 176, 26), 8));
    EXPECT_TRUE(
        near(pixel(L::modeLED(0).x + offset, L::modeLED(0).y + offset), CColor(44, 31, 8), 8));
}

namespace fs = std::filesystem;

// The error_code form of fs::equivalent answers false instead of throwing when either path does
// not exist.
bool isBundleFont(const std::string& file, const char* name)
{
    std::error_code error;
    return fs::equivalent(fs::path(file), fs::path(FENROW_PANEL_RESOURCES_DIR) / "Fonts" / name,
                          error);
}

// The readouts draw in the font the bundle ships, read from its own file on
// every platform, so Linux and Windows show the same glyphs; a family the
// bundle does not ship, and every family where the bundle has no Fonts
// folder, comes from the system by name.
TEST_F(PanelViews, TextIsDrawnInTheBundlesOwnFont)
{
    const CFontRef readout = description->getFont("readout");
    ASSERT_NE(readout, nullptr);
    // The readout font is asked for by family name; the checks below look at which file that name
    // resolves to.
    EXPECT_EQ(readout->getName(), "DejaVu Sans");
    EXPECT_TRUE(isBundleFont(FenrowTest::libraryFontFile(*readout), "DejaVuSans-Bold.ttf"))
        << FenrowTest::libraryFontFile(*readout);
    // A regular request of the same family must resolve to the bundle's regular file, not the bold
    // one.
    const CFontDesc regular("DejaVu Sans", 12);
    EXPECT_TRUE(isBundleFont(FenrowTest::libraryFontFile(regular), "DejaVuSans.ttf"))
        << FenrowTest::libraryFontFile(regular);

    std::vector<std::string> families;
    // The callback returns false once three families are collected, which must stop the listing at
    // three.
    EXPECT_TRUE(getPlatformFactory().getAllFontFamilies(
        [&](const std::string& family)
        {
            families.push_back(family);
            return families.size() < 3;
        }));
    ASSERT_FALSE(families.empty());
    EXPECT_EQ(families.front(), "DejaVu Sans") << "the bundle's family comes first";
    EXPECT_EQ(families.size(), 3u) << "the callback ends the listing";

    // A family the bundle does not ship must be served by neither bundle file.
    const CFontDesc serif("DejaVu Serif", 12);
    const std::string serifFile = FenrowTest::libraryFontFile(serif);
    EXPECT_FALSE(isBundleFont(serifFile, "DejaVuSans.ttf") ||
                 isBundleFont(serifFile, "DejaVuSans-Bold.ttf"))
        << serifFile;

    // a folder without fonts: the system's font of that name, or its own
    const std::string bundleFolder = FenrowTest::libraryResourcePath();
    // The temp directory has no Fonts folder, so the lookup must fall back to the system; the path
    // is restored at once so the last check and later lookups use the bundle again.
    FenrowTest::setLibraryResourcePath(fs::temp_directory_path().string());
    const std::string systemFile = FenrowTest::libraryFontFile(*readout);
    FenrowTest::setLibraryResourcePath(bundleFolder);
    EXPECT_FALSE(systemFile.empty());
    EXPECT_FALSE(isBundleFont(systemFile, "DejaVuSans-Bold.ttf")) << systemFile;
    // and back in the bundle's folder, the bundle's file again
    EXPECT_TRUE(isBundleFont(FenrowTest::libraryFontFile(*readout), "DejaVuSans-Bold.ttf"));
}

} // namespace
