// The test bundle's VST3Editor in the test host, end to end: loaded as a
// host loads a plug-in, its editor embedded in an X11 window, driven with
// real X input, with audio running on an audio thread.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audiosession.h"
#include "editorhost.h"
#include "guitestplugin.h"
#include "plugininstance.h"
#include "pluginmodule.h"
#include "popupwindows.h"
#include "xvfbdisplay.h"

using namespace Steinberg;
using namespace Karsel::GuiTest;
using FenrowHost::EditorHost;
using FenrowHost::EditorHostOptions;
using FenrowHost::PluginInstance;
using FenrowHost::PluginModule;

namespace
{

constexpr int kEditorWidth = 320;
constexpr int kEditorHeight = 200;
constexpr uint32_t kPanel = 0x203040;
// Knob bitmap: frame i is filled with red 16 * i, green 200, blue 40.
uint32_t knobFrameColour(int frame)
{
    return (16u * frame) << 16 | 200u << 8 | 40u;
}
constexpr int kGainX = 44, kGainY = 44;     // centre of the Gain knob
constexpr int kLevelX = 124, kLevelY = 44;  // centre of the Level knob
constexpr int kProbeX = 230, kProbeY = 70;  // inside the probe view
constexpr int kEmptyX = 300, kEmptyY = 185; // panel, no control

constexpr uint32_t kKeyDown = 0xff54;
constexpr uint32_t kKeyReturn = 0xff0d;
constexpr uint32_t kKeyEscape = 0xff1b;

// Longer than the double-click time: the next click counts as a first one.
constexpr auto kPastDoubleClick = std::chrono::milliseconds(600);

double probeValue(ProbeCode code)
{
    return code / kProbeScale;
}

class GuiEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FenrowTest::useXvfbDisplay();
        std::string error;
        module = PluginModule::load(FENROW_GUITEST_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        instance = PluginInstance::create(*module, error);
        ASSERT_TRUE(instance) << error;
        // Knobs follow vertical drags, as a host can ask.
        FUnknownPtr<Vst::IEditController2> controller2(instance->controller());
        ASSERT_TRUE(controller2);
        controller2->setKnobMode(Vst::kLinearMode);
    }
    void TearDown() override
    {
        if (host)
            host->close();
        view = nullptr;
        host.reset();
        instance.reset();
        module.reset();
    }

    void openEditor(bool signalFds = true)
    {
        EditorHostOptions options;
        options.display = FenrowTest::xvfbDisplay();
        options.signalFileDescriptors = signalFds;
        std::string error;
        if (!host)
            host = EditorHost::create(options, error);
        ASSERT_TRUE(host) << error;
        view = owned(instance->controller()->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        ASSERT_TRUE(host->open(view, error)) << error;
        ASSERT_TRUE(drawn()) << "the editor never drew its panel";
    }

    // Waits until the editor's panel shows (it is never left black).
    bool drawn()
    {
        return host->runUntil(
            [&]
            {
                const auto image = host->capture();
                return image.pixel(5, 5) == kPanel && image.pixel(kEmptyX, kEmptyY) == kPanel;
            });
    }

    bool pixelBecomes(int x, int y, uint32_t colour)
    {
        return host->runUntil([&] { return host->capture().pixel(x, y) == colour; });
    }

    double param(Vst::ParamID id) { return instance->controller()->getParamNormalized(id); }
    bool paramBecomes(Vst::ParamID id, double value)
    {
        return host->runUntil([&] { return std::fabs(param(id) - value) < 1e-6; });
    }

    using Popup = FenrowTest::PopupWindow;
    std::vector<Popup> popups() { return FenrowTest::visiblePopups(FenrowTest::xvfbDisplay()); }
    bool popupCount(size_t count)
    {
        return host->runUntil([&] { return popups().size() == count; });
    }
    // Host-window coordinates of a point in the first popup level: items are
    // 22 pixels high, separators 9, inside a one-pixel border.
    void clickMenuItemAt(const Popup& p, int itemCentreY, size_t level = 0)
    {
        (void)level;
        const auto origin = host->windowSize();
        host->click(p.x + p.width / 2 - origin.left, p.y + itemCentreY - origin.top);
    }
    void rightClick(int x, int y) { host->click(x, y, 3); }

    std::unique_ptr<PluginModule> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<EditorHost> host;
    IPtr<IPlugView> view;
};

// The context menu's item centres (first level): First, separator, Second,
// More, separator, UI Zoom.
constexpr int kFirstY = 1 + 11;
constexpr int kUiZoomY = 1 + 22 + 9 + 22 + 22 + 9 + 11;

TEST_F(GuiEditorTest, OpensInsideTheHostWindowAtItsSizeAndDrawsItsViews)
{
    openEditor();
    const auto size = host->windowSize();
    EXPECT_EQ(size.getWidth(), kEditorWidth);
    EXPECT_EQ(size.getHeight(), kEditorHeight);
    EXPECT_EQ(host->childWindows().size(), 1u);
    const auto image = host->capture();
    EXPECT_EQ(image.pixel(kGainX, kGainY), knobFrameColour(8)) << "Gain at its default 0.5";
    EXPECT_EQ(image.pixel(kLevelX, kLevelY), knobFrameColour(0));
    EXPECT_EQ(image.pixel(kProbeX, kProbeY), 0xff40a0u);
    // The label draws text: something in its box is not the panel.
    bool text = false;
    for (int y = 152; y < 172 && !text; ++y)
        for (int x = 22; x < 140 && !text; ++x)
            text = image.pixel(x, y) != kPanel;
    EXPECT_TRUE(text);
}

TEST_F(GuiEditorTest, ARealDragChangesAKnobAsOneEditGesture)
{
    openEditor();
    auto& handler = instance->componentHandler();
    handler.takePendingEdits();
    host->movePointer(kGainX, kGainY);
    host->settle();
    host->pressButton(1);
    host->settle();
    for (int dy = 10; dy <= 60; dy += 10)
    {
        host->movePointer(kGainX, kGainY - dy);
        host->settle(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(handler.openEdits(), 1) << "the gesture is open while the button is down";
    host->releaseButton(1);
    host->settle();
    EXPECT_EQ(handler.openEdits(), 0);
    const auto edits = handler.takePendingEdits();
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back().first, kParamGain);
    EXPECT_GT(edits.back().second, 0.6);
    EXPECT_DOUBLE_EQ(param(kParamGain), edits.back().second);
    const int frame = static_cast<int>(edits.back().second * 15 + 0.5);
    EXPECT_TRUE(pixelBecomes(kGainX, kGainY, knobFrameColour(frame)));
}

TEST_F(GuiEditorTest, WheelDoubleClickAndKeysArriveAsTheLibrarysEvents)
{
    openEditor();
    const struct
    {
        int button;
        ProbeCode expected;
    } wheel[] = {
        {4, kProbeWheelUp}, {5, kProbeWheelDown}, {6, kProbeWheelLeft}, {7, kProbeWheelRight}};
    for (const auto& w : wheel)
    {
        host->click(kProbeX, kProbeY, w.button);
        EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(w.expected))) << "button " << w.button;
    }
    host->click(kProbeX, kProbeY);
    EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeSingleClick)));
    host->click(kProbeX, kProbeY);
    EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeDoubleClick)));

    // A key through X focus (the click gave the window focus), then one the
    // host passes on through IPlugView::onKeyDown, and one nobody wants.
    host->runFor(kPastDoubleClick);
    host->click(kProbeX, kProbeY);
    host->tapKey('p');
    EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeKey)));
    host->runFor(kPastDoubleClick); // a single click again, not a double one
    host->click(kProbeX, kProbeY);
    ASSERT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeSingleClick)));
    EXPECT_EQ(view->onKeyDown(u'p', 0, 0), kResultTrue);
    EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeKey)));
    EXPECT_EQ(view->onKeyDown(u'q', 0, 0), kResultFalse) << "unwanted keys go back to the host";

    // The host's own wheel goes to the view under the pointer.
    host->movePointer(kProbeX, kProbeY);
    host->settle();
    EXPECT_EQ(view->onWheel(1.f), kResultTrue);
    EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeWheelUp)));
}

TEST_F(GuiEditorTest, KeysTheHostWindowGetsReachTheEditorThroughTheHost)
{
    openEditor();
    // Nothing has the editor's focus yet: the key goes back to the host.
    host->movePointer(kEditorWidth + 50, kEditorHeight + 50); // outside the plug-in window
    host->tapKey('p');
    ASSERT_TRUE(host->runUntil([&] { return !host->forwardedKeys().empty(); }));
    EXPECT_EQ(host->forwardedKeys().back().character, u'p');
    EXPECT_EQ(host->forwardedKeys().back().result, kResultFalse);

    // With the probe focused in the editor and the keyboard back at the
    // host window, the host passes the key on and the probe takes it.
    host->click(kProbeX, kProbeY);
    ASSERT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeSingleClick)));
    host->focusHostWindow();
    host->movePointer(kEditorWidth + 50, kEditorHeight + 50);
    host->tapKey('p');
    ASSERT_TRUE(host->runUntil([&] { return host->forwardedKeys().size() == 2; }));
    EXPECT_EQ(host->forwardedKeys().back().result, kResultTrue);
    EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeKey)));
}

TEST_F(GuiEditorTest, TheContextMenuRunsItsActionsByMouseAndKeyboardAndEscapeClosesIt)
{
    openEditor();
    rightClick(kEmptyX, kEmptyY);
    ASSERT_TRUE(popupCount(1));
    clickMenuItemAt(popups()[0], kFirstY);
    EXPECT_TRUE(paramBecomes(kParamMenu, kMenuFirst));
    EXPECT_TRUE(popupCount(0));

    rightClick(kEmptyX, kEmptyY);
    ASSERT_TRUE(popupCount(1));
    host->tapKey(kKeyDown); // First
    host->tapKey(kKeyDown); // Second, past the separator
    host->tapKey(kKeyReturn);
    EXPECT_TRUE(paramBecomes(kParamMenu, kMenuSecond));
    EXPECT_TRUE(popupCount(0));

    rightClick(kEmptyX, kEmptyY);
    ASSERT_TRUE(popupCount(1));
    host->tapKey(kKeyEscape);
    EXPECT_TRUE(popupCount(0));
    EXPECT_DOUBLE_EQ(param(kParamMenu), kMenuSecond);

    // After the menu, the editor takes input as before.
    host->click(kProbeX, kProbeY);
    EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeSingleClick)));
}

TEST_F(GuiEditorTest, ZoomFromTheMenuAndContentScaleResizeTheHostWindow)
{
    openEditor();
    rightClick(kEmptyX, kEmptyY);
    ASSERT_TRUE(popupCount(1));
    const Popup menu = popups()[0];
    const auto origin = host->windowSize();
    host->movePointer(menu.x + menu.width / 2 - origin.left, menu.y + kUiZoomY - origin.top);
    ASSERT_TRUE(popupCount(2)) << "the UI Zoom submenu opens under the pointer";
    // The submenu: 50%, 100%, 150%.
    Popup zoom;
    for (const auto& p : popups())
        if (p.x != menu.x)
            zoom = p;
    clickMenuItemAt(zoom, 1 + 2 * 22 + 11);
    EXPECT_TRUE(host->runUntil([&] { return host->windowSize().getWidth() == 480; }));
    EXPECT_EQ(host->windowSize().getHeight(), 300);
    ASSERT_FALSE(host->resizeRequests().empty());
    EXPECT_EQ(host->resizeRequests().back().getWidth(), 480);
    EXPECT_TRUE(drawn());

    EXPECT_TRUE(host->setContentScale(2.f));
    EXPECT_TRUE(host->runUntil([&] { return host->windowSize().getWidth() == 960; }));
    EXPECT_EQ(host->windowSize().getHeight(), 600);
    EXPECT_TRUE(drawn());
}

TEST_F(GuiEditorTest, AControlOnAnOutputParameterMovesWhileAudioPlays)
{
    openEditor();
    // A sine at 0.9: the processor reports that peak as the Level output.
    std::vector<std::vector<float>> sine(2, std::vector<float>(4410));
    for (size_t i = 0; i < sine[0].size(); ++i)
        sine[0][i] = sine[1][i] = 0.9f * static_cast<float>(std::sin(i * 2 * M_PI * 441 / 44100.));
    FenrowHost::AudioSession audio(*instance, host->runLoop(), sine, 44100.);
    std::string error;
    ASSERT_TRUE(audio.start(error)) << error;
    EXPECT_TRUE(pixelBecomes(kLevelX, kLevelY, knobFrameColour(14)));
    EXPECT_GT(audio.changesDelivered(), 0u);
    EXPECT_NEAR(param(kParamLevel), 0.9, 1e-3);

    // Meanwhile the editor still edits: the gesture reaches the processor.
    host->drag(kGainX, kGainY, kGainX, kGainY - 40);
    EXPECT_GT(param(kParamGain), 0.55);
    audio.stop();
    EXPECT_GT(audio.blocksProcessed(), 0u);
}

TEST_F(GuiEditorTest, TheTimerKeepsTheEditorWorkingWhenDescriptorsAreNeverSignalled)
{
    openEditor(false);
    host->click(kProbeX, kProbeY);
    EXPECT_TRUE(paramBecomes(kParamProbe, probeValue(kProbeSingleClick)));
    host->drag(kGainX, kGainY, kGainX, kGainY - 40);
    EXPECT_GT(param(kParamGain), 0.55);
}

TEST_F(GuiEditorTest, TwentyCloseAndReopenCyclesLeaveNoBlackFrame)
{
    openEditor();
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        host->close();
        EXPECT_EQ(host->runLoop().eventHandlerCount(), 0u) << "cycle " << cycle;
        EXPECT_EQ(host->runLoop().timerCount(), 0u) << "cycle " << cycle;
        view = nullptr;
        openEditor();
        const auto image = host->capture();
        EXPECT_EQ(image.pixel(5, 5), kPanel) << "cycle " << cycle;
        EXPECT_EQ(image.pixel(kGainX, kGainY), knobFrameColour(8)) << "cycle " << cycle;
        EXPECT_EQ(image.pixel(kProbeX, kProbeY), 0xff40a0u) << "cycle " << cycle;
    }
}

// fenrow-host editor saves a picture of the editor.
class EditorCommandTest : public ::testing::Test
{
protected:
    static uint32_t pngPixel(const std::string& path, int x, int y, int* width = nullptr,
                             int* height = nullptr);
    static int run(const std::string& arguments)
    {
        // Under AddressSanitizer the tool reports fontconfig's caches as
        // leaks unless told they are not ours.
        const std::string command = "DISPLAY=" + FenrowTest::xvfbDisplay() +
                                    " LSAN_OPTIONS=suppressions=" FENROW_LSAN_SUPPRESSIONS " " +
                                    FENROW_HOST_TOOL + " editor " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) >> 8;
    }
};

uint32_t EditorCommandTest::pngPixel(const std::string& path, int x, int y, int* width, int* height)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    uint32_t value = 0xdeadbeef;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS)
    {
        const int w = cairo_image_surface_get_width(png);
        const int h = cairo_image_surface_get_height(png);
        if (width)
            *width = w;
        if (height)
            *height = h;
        if (x >= 0 && y >= 0 && x < w && y < h)
        {
            const auto* row = cairo_image_surface_get_data(png) +
                              static_cast<size_t>(y) * cairo_image_surface_get_stride(png);
            value = reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
        }
    }
    cairo_surface_destroy(png);
    return value;
}

TEST_F(EditorCommandTest, SavesAPictureOfTheEditorAtItsZoomAndWhileAudioPlays)
{
    const std::string png = ::testing::TempDir() + "fenrow_editor.png";
    std::remove(png.c_str());
    ASSERT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --png " + png), 0);
    int width = 0, height = 0;
    EXPECT_EQ(pngPixel(png, 5, 5, &width, &height), kPanel);
    EXPECT_EQ(width, kEditorWidth);
    EXPECT_EQ(height, kEditorHeight);
    EXPECT_EQ(pngPixel(png, kGainX, kGainY), knobFrameColour(8));

    // --set: the editor opens showing the value.
    ASSERT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --set Gain=0.2 --png " + png), 0);
    EXPECT_EQ(pngPixel(png, kGainX, kGainY), knobFrameColour(3));

    ASSERT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --zoom 1.5 --png " + png), 0);
    EXPECT_EQ(pngPixel(png, 5, 5, &width, &height), kPanel);
    EXPECT_EQ(width, 480);
    EXPECT_EQ(height, 300);

    // A loud sine: the Level knob shows the processor's output parameter.
    const std::string wav = ::testing::TempDir() + "fenrow_editor_sine.wav";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> sine(44100);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.9f * static_cast<float>(std::sin(i * 2 * M_PI * 441 / 44100.));
    sf_writef_float(file, sine.data(), static_cast<sf_count_t>(sine.size()));
    sf_close(file);
    ASSERT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --play " + wav + " --png " + png), 0);
    EXPECT_EQ(pngPixel(png, kLevelX, kLevelY), knobFrameColour(14));
}

TEST_F(EditorCommandTest, RefusesBadUseWithClearExits)
{
    const std::string png = ::testing::TempDir() + "fenrow_editor_bad.png";
    EXPECT_EQ(run(std::string(FENROW_GUITEST_BUNDLE)), 2) << "no --png";
    EXPECT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --png " + png + " --zoom x"), 2);
    EXPECT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --png " + png + " --zoom 9"), 2);
    EXPECT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --png " + png + " --set Gain"), 2);
    EXPECT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --png " + png + " --set Nope=1"), 1);
    EXPECT_EQ(run(std::string(FENROW_GUITEST_BUNDLE) + " --png " + png + " --set Level=1"), 1)
        << "read-only";
    EXPECT_EQ(run("/nonexistent/Missing.vst3 --png " + png), 1);
    EXPECT_EQ(
        run(std::string(FENROW_GUITEST_BUNDLE) + " --png " + png + " --play /nonexistent.wav"), 1);
}

} // namespace
