// Twenty off-screen frames of the panel, each built, drawn and closed, as an
// editor's open and close would: the Direct2D, DirectWrite and WIC objects
// the layer holds come back to what they were after the first frame, which
// makes the factories and the font faces the process keeps. Windows'
// GetGuiResources is no help here: Wine always answers 0.
#include "panellayout.h"

#include "customviews.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"
#include "vstgui/lib/platform/win32/direct2d/d2dobjects.h"
#include "vstgui/uidescription/uidescription.h"

#include "guitestsupport.h"

#include <gtest/gtest.h>

namespace
{

namespace L = Karsel::PanelLayout;
using namespace VSTGUI;

// The counts while the frame is open and drawn.
D2DObjects::Counts drawThePanelOnce()
{
    const auto description = makeOwned<UIDescription>(CResourceDescription(L::kUIDescriptionFile));
    EXPECT_TRUE(description->parse());
    CView* view = description->createView(L::kTemplateName, nullptr);
    EXPECT_NE(view, nullptr);
    if (view == nullptr)
        return {};
    const auto window = makeOwned<OffscreenWindow>();
    auto* frame = new CFrame(view->getViewSize(), nullptr);
    frame->addView(view);
    EXPECT_TRUE(frame->open(PlatformWindowPtr(window.get())));
    window->renderAll();
    const auto whileOpen = D2DObjects::live();
    frame->close();
    return whileOpen;
}

TEST(PanelObjects, TwentyFramesOfThePanelLeaveNoDirect2DObjectBehind)
{
    FenrowTest::setLibraryResourcePath(FENROW_PANEL_RESOURCES_DIR);
    Karsel::registerCustomViewCreators();
    drawThePanelOnce();
    const auto start = D2DObjects::live();
    // one WIC, one Direct2D, one DirectWrite factory for the process; the
    // bundle's font collection and the readout's face stay for the next
    EXPECT_EQ(start.factories, 3u);
    EXPECT_EQ(start.fontCollections, 1u);
    EXPECT_GE(start.fontFaces, 1u);
    EXPECT_EQ(start.renderTargets, 0u);
    EXPECT_EQ(start.brushes, 0u);
    EXPECT_EQ(start.bitmaps, 0u);
    EXPECT_EQ(start.wicBitmaps, 0u);

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE(cycle);
        const auto whileOpen = drawThePanelOnce();
        // the window's picture and the panel's bitmaps, 1x and 2x
        EXPECT_GE(whileOpen.wicBitmaps, 5u);
        EXPECT_EQ(D2DObjects::live(), start);
    }
}

} // namespace
