// The Direct2D draw device counts what it holds in the layer's object
// counts, and gives it all back when it goes.
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/platform/win32/direct2d/d2dobjects.h"
#include "vstgui/lib/platform/win32/win32factory.h"

#include <gtest/gtest.h>

namespace
{

using namespace VSTGUI;

TEST(D2DObjectsTest, ADeviceCountsItsTargetBrushAndBitmapsWhileItLives)
{
    const auto& factory = getPlatformFactory();
    const auto target = factory.createBitmap(CPoint(20, 20));
    const auto source = factory.createBitmap(CPoint(4, 4));
    ASSERT_TRUE(target && source);
    // the factory lives as long as the process: made before counting
    ASSERT_NE(factory.asWin32Factory()->getD2DFactory(), nullptr);
    const auto before = D2DObjects::live();
    {
        auto device = factory.createBitmapDrawDevice(target);
        ASSERT_TRUE(device);
        EXPECT_EQ(D2DObjects::live().renderTargets, before.renderTargets + 1);
        DrawDeviceState state;
        state.clip = CRect(0, 0, 20, 20);
        device->drawRect(state, CRect(0, 0, 10, 10), kDrawFilled, DrawDevicePaint{});
        EXPECT_EQ(D2DObjects::live().brushes, before.brushes + 1);
        // two parts of a bitmap: a copy of each is kept for the next draw;
        // the bitmap brush that draws it is gone once it has drawn
        device->drawBitmap(state, *source, CRect(0, 0, 2, 4), CRect(0, 0, 2, 4), 1.f);
        device->drawBitmap(state, *source, CRect(2, 0, 4, 4), CRect(4, 0, 6, 4), 1.f);
        device->drawBitmap(state, *source, CRect(0, 0, 2, 4), CRect(8, 0, 10, 4), 1.f);
        EXPECT_EQ(D2DObjects::live().bitmaps, before.bitmaps + 2);
        EXPECT_EQ(D2DObjects::live().brushes, before.brushes + 1);
    }
    EXPECT_EQ(D2DObjects::live(), before);
}

} // namespace
