// Opening the compressor's editor as a host does each time its window opens:
// the controller builds a new editor (its UI description read), the editor
// attaches to a window (bitmaps loaded at both scales, views built and bound
// to the parameters) and the first frame is drawn. The window is off screen,
// so the figure is the plug-in's own work, not the X server's. Closing is
// not timed. Target: under 100 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "fenrowcompcontroller.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/vstguiinit.h"

namespace
{

using namespace Steinberg;

// The GUI library for the whole program, with off-screen windows and the
// built bundle's Resources folder.
class OffscreenGui
{
public:
    OffscreenGui()
    {
        VSTGUI::init(nullptr);
        const auto& factory = *VSTGUI::getPlatformFactory().asLinuxFactory();
        factory.setResourcePath(FENROW_BENCH_RESOURCES_DIR);
        factory.setWindowMaker(
            [this](VSTGUI::PlatformType)
            {
                auto made = VSTGUI::makeOwned<VSTGUI::OffscreenWindow>();
                window = made;
                return VSTGUI::PlatformWindowPtr(made);
            });
    }
    ~OffscreenGui() { VSTGUI::exit(); }

    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;

    // The window the last opened editor got.
    VSTGUI::OffscreenWindow* window{nullptr};
};

OffscreenGui& offscreenGui()
{
    static OffscreenGui gui;
    return gui;
}

// range(0): the host's content scale in percent.
void BM_EditorOpen(benchmark::State& state)
{
    OffscreenGui& gui = offscreenGui();
    auto controller = owned(new Karsel::FenrowCompController);
    if (controller->initialize(nullptr) != kResultOk)
    {
        state.SkipWithError("the controller does not initialise");
        return;
    }
    const auto contentScale = static_cast<float>(state.range(0)) / 100.f;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
        if (!view)
        {
            state.SkipWithError("no editor");
            break;
        }
        FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
        if (scaling)
            scaling->setContentScaleFactor(contentScale);
        gui.window = nullptr;
        if (view->attached(nullptr, kPlatformTypeX11EmbedWindowID) != kResultTrue || !gui.window ||
            !gui.window->renderDirty())
        {
            state.SkipWithError("the editor did not open and draw");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        benchmark::DoNotOptimize(gui.window->getPixel(0, 0));
        view->removed();
    }
    controller->terminate();
}

BENCHMARK(BM_EditorOpen)
    ->ArgName("contentScalePercent")
    ->Arg(100)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
