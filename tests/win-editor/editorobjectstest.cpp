// The compressor's editor built into this program (its controller and the
// GUI library linked in, as the DLL has them), so the layer's own counts can
// be read: opening and closing it in the Windows test host twenty times
// leaves no window and no Direct2D or DirectWrite object alive.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fenrowcompcontroller.h"
#include "pluginterfaces/gui/iplugview.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/platform/win32/direct2d/d2dobjects.h"
#include "vstgui/lib/platform/win32/win32factory.h"
#include "vstgui/lib/platform/win32/win32window.h"
#include "vstgui/lib/vstguiinit.h"
#include "win32editorhost.h"

namespace
{

using namespace Steinberg;
using FenrowHost::Win32EditorHost;

class EditorObjectsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        VSTGUI::init(GetModuleHandleW(nullptr));
        VSTGUI::getPlatformFactory().asWin32Factory()->setResourceBasePath(
            VSTGUI::UTF8String(FENROW_RESOURCES));
    }
    static void TearDownTestSuite() { VSTGUI::exit(); }

    void SetUp() override
    {
        controller = owned(new Karsel::FenrowCompController);
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        std::string error;
        host = Win32EditorHost::create(error);
        ASSERT_TRUE(host) << error;
    }
    void TearDown() override
    {
        host.reset();
        if (controller)
            controller->terminate();
        controller = nullptr;
    }

    IPtr<Karsel::FenrowCompController> controller;
    std::unique_ptr<Win32EditorHost> host;
};

TEST_F(EditorObjectsTest, TwentyOpeningsAndClosingsLeaveNoWindowOrDrawingObjectAlive)
{
    using VSTGUI::D2DObjects::live;
    // The factories and the faces of the panel's fonts stay for the
    // library's life; they are there once the first editor has drawn.
    VSTGUI::D2DObjects::Counts afterFirst;
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE(cycle);
        auto view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        std::string error;
        ASSERT_TRUE(host->open(view, error)) << error;
        EXPECT_EQ(VSTGUI::Win32Window::getOpenWindowCount(), 1u);
        ASSERT_EQ(host->childWindows().size(), 1u);
        HWND child = host->childWindows()[0];
        EXPECT_TRUE(host->runUntil([&] { return !GetUpdateRect(child, nullptr, FALSE); }));
        EXPECT_GT(live().renderTargets, 0u) << "the editor has drawn";
        EXPECT_GT(live().bitmaps, 0u);
        host->close();
        view = nullptr;
        EXPECT_EQ(VSTGUI::Win32Window::getOpenWindowCount(), 0u);
        if (cycle == 0)
            afterFirst = live();
        else
            EXPECT_EQ(live(), afterFirst);
    }
    EXPECT_EQ(afterFirst.renderTargets, 0u);
    EXPECT_EQ(afterFirst.brushes, 0u);
    EXPECT_EQ(afterFirst.bitmaps, 0u);
    EXPECT_EQ(afterFirst.wicBitmaps, 0u);
    EXPECT_GT(afterFirst.fontFaces, 0u) << "the panel's text was drawn";
}

} // namespace
