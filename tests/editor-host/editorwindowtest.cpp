// The compressor's own editor, from the built bundle, in the test host's X11
// window on the shared Xvfb: knobs and the mode switch worked with real X
// input (XTest) arrive at the host as edit gestures, the meters move while
// audio plays through the processor on an audio thread, and choices in the
// right-click menu act.
#include "panelprobes.h"

#include "audiosession.h"
#include "editorhost.h"
#include "editorinhosttest.h"
#include "popupwindows.h"
#include "xvfbdisplay.h"

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace PanelProbe;
using FenrowHost::EditorHost;
using Vst::ParamID;
using namespace EditTrace;
using namespace EditorInHost;

// X keysyms and buttons.
constexpr uint32_t kShiftKey = 0xffe1;   // Shift_L
constexpr uint32_t kControlKey = 0xffe3; // Control_L
constexpr uint32_t kLeftKey = 0xff51;
constexpr uint32_t kUpKey = 0xff52;
constexpr uint32_t kRightKey = 0xff53;
constexpr uint32_t kDownKey = 0xff54;
constexpr int kWheelUp = 4;
constexpr int kWheelDown = 5;
constexpr int kRightButton = 3;

// Longer than the double-click time: the next click counts as a first one.
constexpr auto kPastDoubleClick = std::chrono::milliseconds(600);

//------------------------------------------------------------------------
class EditorWindowTest : public EditorInHostTest<EditorHost>
{
protected:
    std::unique_ptr<EditorHost> makeHost(std::string& error) override
    {
        FenrowHost::EditorHostOptions options;
        options.display = FenrowTest::xvfbDisplay();
        return EditorHost::create(options, error);
    }

    void SetUp() override
    {
        FenrowTest::useXvfbDisplay();
        EditorInHostTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(shows(levelSegmentCentre(L::kInputMeterL, 0), kLowOff))
            << "the editor never drew its meters";
    }

    // Sets a parameter as host automation does, and forgets the calls so far;
    // the next click is a first click again, not the second of a double one.
    void startFrom(ParamID id, double value)
    {
        host->runFor(kPastDoubleClick);
        instance->setParameter(id, value);
        host->settle();
        recorder->calls.clear();
    }

    void moveTo(L::Point p, double dx = 0., double dy = 0.)
    {
        const Pixel px = at(p);
        host->movePointer(px.x + static_cast<int>(dx), px.y + static_cast<int>(dy));
    }

    void click(L::Point p, int button = 1)
    {
        const Pixel px = at(p);
        host->click(px.x, px.y, button);
    }

    // A click, a key or a drag with a modifier key held (none for 0).
    void withKey(uint32_t heldKey, const std::function<void()>& action)
    {
        if (heldKey)
            host->pressKey(heldKey);
        host->settle(std::chrono::milliseconds(10));
        action();
        if (heldKey)
            host->releaseKey(heldKey);
        host->settle();
    }

    // A drag from p by (dx, dy) window pixels, in small moves.
    void drag(L::Point p, int dx, int dy, uint32_t heldKey = 0)
    {
        withKey(heldKey,
                [&]
                {
                    moveTo(p);
                    host->settle(std::chrono::milliseconds(10));
                    host->pressButton(1);
                    host->settle(std::chrono::milliseconds(10));
                    constexpr int kMoves = 8;
                    for (int i = 1; i <= kMoves; ++i)
                    {
                        moveTo(p, dx * i / double(kMoves), dy * i / double(kMoves));
                        host->settle(std::chrono::milliseconds(10));
                    }
                    host->releaseButton(1);
                });
    }

};

//------------------------------------------------------------------------
struct KnobCase
{
    const char* name;
    ParamID id;
    L::Point centre;
    int dx; // window pixels, right positive
    int dy; // window pixels, down positive
    uint32_t heldKey;
    int expectedStep;
};

// At 75 % one step of the knob's travel (26 units) is 19.5 window pixels,
// so 40 pixels make two: two coarse steps of 3 dB, or with Shift two single
// dB, from the centre step 30 (0 dB).
const KnobCase kKnobDrags[] = {
    {"Input up", Karsel::kParamInput, L::kInputKnobCentre, 0, -40, 0, 36},
    {"Input up with Shift", Karsel::kParamInput, L::kInputKnobCentre, 0, -40, kShiftKey, 32},
    {"Input right", Karsel::kParamInput, L::kInputKnobCentre, 40, 0, 0, 36},
    {"Input far right, to the end", Karsel::kParamInput, L::kInputKnobCentre, 250, 0, 0, 60},
    {"Output down", Karsel::kParamOutput, L::kOutputKnobCentre, 0, 40, 0, 24},
    {"Output down with Shift", Karsel::kParamOutput, L::kOutputKnobCentre, 0, 40, kShiftKey, 28},
    {"Output left with Shift", Karsel::kParamOutput, L::kOutputKnobCentre, -40, 0, kShiftKey, 28},
    {"Output up and left cancel", Karsel::kParamOutput, L::kOutputKnobCentre, -40, -40, 0, 30},
};

TEST_F(EditorWindowTest, DraggingAKnobIsOneGestureInCoarseStepsOrWithShiftInSingleDecibels)
{
    for (const KnobCase& c : kKnobDrags)
    {
        SCOPED_TRACE(c.name);
        startFrom(c.id, 0.5);
        drag(c.centre, c.dx, c.dy, c.heldKey);
        const double expected = stepValue(c.expectedStep);
        expectGestures(recorder->calls, c.id, 1,
                       c.expectedStep == L::kKnobCentreStep ? std::optional<double>()
                                                            : std::optional<double>(expected));
        EXPECT_NEAR(param(c.id), expected, 1e-6);
        // The knob's face turned to the new step.
        EXPECT_GT(luminance(pixelAt(knobMark(c.centre, c.expectedStep))), 200.);
    }
}

struct StepCase
{
    const char* name;
    int button; // a wheel button, or 0 for the key
    uint32_t key;
    uint32_t heldKey;
    int expectedStep;
};

const StepCase kWheelSteps[] = {
    {"wheel up", kWheelUp, 0, 0, 33},
    {"wheel down", kWheelDown, 0, 0, 27},
    {"wheel up with Shift", kWheelUp, 0, kShiftKey, 31},
    {"wheel down with Shift", kWheelDown, 0, kShiftKey, 29},
};

TEST_F(EditorWindowTest, EachWheelNotchIsAGestureOfOneCoarseStepOrWithShiftOneDecibel)
{
    for (const StepCase& c : kWheelSteps)
    {
        SCOPED_TRACE(c.name);
        startFrom(Karsel::kParamInput, 0.5);
        withKey(c.heldKey, [&] { click(L::kInputKnobCentre, c.button); });
        expectGestures(recorder->calls, Karsel::kParamInput, 1, stepValue(c.expectedStep));
        EXPECT_NEAR(param(Karsel::kParamInput), stepValue(c.expectedStep), 1e-6);
    }
}

const StepCase kArrowKeys[] = {
    {"Up", 0, kUpKey, 0, 33},
    {"Right", 0, kRightKey, 0, 33},
    {"Down", 0, kDownKey, 0, 27},
    {"Left", 0, kLeftKey, 0, 27},
    {"Up with Shift", 0, kUpKey, kShiftKey, 31},
    {"Down with Shift", 0, kDownKey, kShiftKey, 29},
};

TEST_F(EditorWindowTest, AClickedKnobTakesTheArrowKeys)
{
    for (const StepCase& c : kArrowKeys)
    {
        SCOPED_TRACE(c.name);
        startFrom(Karsel::kParamOutput, 0.5);
        click(L::kOutputKnobCentre);
        expectGestures(recorder->calls, Karsel::kParamOutput, 1, std::nullopt);
        recorder->calls.clear();
        withKey(c.heldKey, [&] { host->tapKey(c.key); });
        expectGestures(recorder->calls, Karsel::kParamOutput, 1, stepValue(c.expectedStep));
        EXPECT_NEAR(param(Karsel::kParamOutput), stepValue(c.expectedStep), 1e-6);
    }
}

TEST_F(EditorWindowTest, ADoubleClickOrAControlClickResetsAKnobToZeroDecibels)
{
    startFrom(Karsel::kParamInput, stepValue(50));
    click(L::kInputKnobCentre);
    click(L::kInputKnobCentre);
    // The first click a gesture without a change, the second the reset.
    expectGestures(recorder->calls, Karsel::kParamInput, 2, 0.5);
    EXPECT_DOUBLE_EQ(param(Karsel::kParamInput), 0.5);

    startFrom(Karsel::kParamOutput, stepValue(7));
    withKey(kControlKey, [&] { click(L::kOutputKnobCentre); });
    expectGestures(recorder->calls, Karsel::kParamOutput, 1, 0.5);
    EXPECT_DOUBLE_EQ(param(Karsel::kParamOutput), 0.5);
}

TEST_F(EditorWindowTest, AClickOnAModeButtonSelectsItsModeAndLightsItsLED)
{
    // SLOW twice: a click on the selected button is a gesture all the same.
    for (const int mode : {0, 2, 1, 2, 2})
    {
        SCOPED_TRACE(L::kModeNames[static_cast<size_t>(mode)]);
        recorder->calls.clear();
        host->runFor(kPastDoubleClick);
        click(modeButtonCentre(mode));
        expectGestures(recorder->calls, Karsel::kParamMode, 1, mode * 0.5);
        EXPECT_DOUBLE_EQ(param(Karsel::kParamMode), mode * 0.5);
        for (int led = 0; led < L::kModeCount; ++led)
            EXPECT_TRUE(shows(modeLEDBody(led), led == mode ? kAmberOn : kAmberOff, 8))
                << "LED " << led;
    }
}

// A sine of this peak, at the meters' sample rate.
std::vector<std::vector<float>> stereoSine(float peak)
{
    std::vector<std::vector<float>> sound(2, std::vector<float>(48000));
    for (size_t i = 0; i < sound[0].size(); ++i)
        sound[0][i] = sound[1][i] =
            peak * static_cast<float>(std::sin(2. * M_PI * 500. * static_cast<double>(i) / 48000.));
    return sound;
}

TEST_F(EditorWindowTest, MetersMoveWhileAudioPlaysThroughTheProcessorOnItsThread)
{
    // Silence so far: every segment dark.
    for (const L::Rect& meter :
         {L::kInputMeterL, L::kInputMeterR, L::kOutputMeterL, L::kOutputMeterR})
        EXPECT_TRUE(near(pixelAt(levelSegmentCentre(meter, 0)), kLowOff));
    EXPECT_TRUE(near(pixelAt(reductionSegmentCentre(0)), kAmberOff));

    // A sine peaking at -6 dBFS: the input meters light from -48 up to the
    // segment whose lower edge is -8 dB, the one above (-4 dB) stays dark;
    // 14 dB over the threshold, the compressor reduces the gain.
    FenrowHost::AudioSession audio(*instance, host->runLoop(), stereoSine(0.5f), 48000.);
    std::string error;
    ASSERT_TRUE(audio.start(error)) << error;
    constexpr int kTopLitSegment = 10; // -8 dB
    for (const L::Rect& meter : {L::kInputMeterL, L::kInputMeterR})
    {
        EXPECT_TRUE(shows(levelSegmentCentre(meter, 0), kLowOn));
        EXPECT_TRUE(shows(levelSegmentCentre(meter, kTopLitSegment), kMidOn));
        EXPECT_TRUE(near(pixelAt(levelSegmentCentre(meter, kTopLitSegment + 1)), kMidOff));
        EXPECT_TRUE(near(pixelAt(levelSegmentCentre(meter, kLevelTopSegment)), kHighOff));
    }
    for (const L::Rect& meter : {L::kOutputMeterL, L::kOutputMeterR})
        EXPECT_TRUE(shows(levelSegmentCentre(meter, 0), kLowOn));
    EXPECT_TRUE(shows(reductionSegmentCentre(0), kAmberOn));

    // The values came from the processor, through the controller.
    EXPECT_GT(audio.changesDelivered(), 0u);
    const double inputDb =
        param(Karsel::kParamInputMeterL) * Karsel::kMeterRangeDb + Karsel::kMeterFloorDb;
    EXPECT_NEAR(inputDb, -6., 1.);
    EXPECT_GT(param(Karsel::kParamGainReduction), 0.);

    // Meanwhile the knobs still edit, and the processor follows.
    recorder->calls.clear();
    drag(L::kInputKnobCentre, 0, -40);
    expectGestures(recorder->calls, Karsel::kParamInput, 1, stepValue(36));
    EXPECT_TRUE(shows(levelSegmentCentre(L::kInputMeterL, kTopLitSegment + 1), kMidOn))
        << "6 dB more input lights the next segment";
    audio.stop();
    EXPECT_GT(audio.blocksProcessed(), 0u);
}

//------------------------------------------------------------------------
// The right-click menu: UI Zoom 50 %, 75 %, 100 %, 125 %, a separator,
// "Detector: Main", "Detector: Sidechain". Its items are this many pixels
// high inside a one-pixel border.
constexpr int kMenuBorder = 1;
constexpr int kMenuItemHeight = 22;
constexpr int kMenuSeparatorHeight = 9;
constexpr int kZoomItems = 4;

int menuItemCentreY(int index)
{
    const int separators = index >= kZoomItems ? 1 : 0;
    const int items = index - separators;
    return kMenuBorder + items * kMenuItemHeight + separators * kMenuSeparatorHeight +
           kMenuItemHeight / 2;
}

class EditorMenuTest : public EditorWindowTest
{
protected:
    std::vector<FenrowTest::PopupWindow> popups()
    {
        return FenrowTest::visiblePopups(FenrowTest::xvfbDisplay());
    }

    // Right-click on the plate, then a click on the item at this position
    // of the menu (the separator counted).
    void choose(int index)
    {
        click(kEmptyPlate, kRightButton);
        ASSERT_TRUE(host->runUntil([&] { return popups().size() == 1; })) << "no menu";
        const auto menu = popups().front();
        const auto origin = host->windowSize();
        host->click(menu.x + menu.width / 2 - origin.left,
                    menu.y + menuItemCentreY(index) - origin.top);
        EXPECT_TRUE(host->runUntil([&] { return popups().empty(); })) << "the menu stays open";
    }
};

TEST_F(EditorMenuTest, AZoomItemResizesTheHostWindowAndTheEditorDrawsAtTheNewSize)
{
    const auto opened = host->windowSize();
    EXPECT_EQ(opened.getWidth(), std::lround(L::kPanelWidth * kOpeningZoom));
    EXPECT_EQ(opened.getHeight(), std::lround(L::kPanelHeight * kOpeningZoom));

    constexpr int kZoom125 = 3;
    choose(kZoom125);
    zoom = 1.25;
    ASSERT_TRUE(host->runUntil([&] { return host->windowSize().getWidth() == 1000; }));
    EXPECT_EQ(host->windowSize().getHeight(), 500);
    ASSERT_FALSE(host->resizeRequests().empty());
    EXPECT_EQ(host->resizeRequests().back().getWidth(), 1000);
    EXPECT_EQ(host->resizeRequests().back().getHeight(), 500);
    // The whole panel redrawn at 125 %: the NORMAL LED lit where it sits now.
    EXPECT_TRUE(shows(modeLEDBody(1), kAmberOn, 8));
    EXPECT_TRUE(shows(levelSegmentCentre(L::kOutputMeterR, kLevelTopSegment), kHighOff));

    // And the editor works at that zoom.
    recorder->calls.clear();
    click(modeButtonCentre(2));
    expectGestures(recorder->calls, Karsel::kParamMode, 1, 1.0);
    EXPECT_EQ(recorder->calls.size(), 3u);
}

TEST_F(EditorMenuTest, TheDetectorItemEditsTheDetectorThroughTheHost)
{
    constexpr int kSidechainItem = 6;
    constexpr int kMainItem = 5;
    instance->componentHandler().takePendingEdits();
    choose(kSidechainItem);
    const std::vector<EditCall> sidechain = recorder->calls;
    ASSERT_EQ(sidechain.size(), 3u);
    expectGestures(sidechain, Karsel::kParamDetector, 1, 1.0);
    EXPECT_DOUBLE_EQ(param(Karsel::kParamDetector), 1.0);
    // The host holds the edit for the processor's next block.
    const auto pending = instance->componentHandler().takePendingEdits();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].first, Karsel::kParamDetector);
    EXPECT_DOUBLE_EQ(pending[0].second, 1.0);

    recorder->calls.clear();
    host->runFor(kPastDoubleClick);
    choose(kMainItem);
    expectGestures(recorder->calls, Karsel::kParamDetector, 1, 0.0);
    EXPECT_DOUBLE_EQ(param(Karsel::kParamDetector), 0.0);
    EXPECT_EQ(host->resizeRequests().size(), 0u) << "no zoom change";
}

} // namespace
