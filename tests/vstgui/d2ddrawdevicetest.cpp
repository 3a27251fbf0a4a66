// The Direct2D draw device as a window uses it, on a render target of the
// caller's; and what it holds, counted in the layer's object counts and
// given back when it goes.
#include "imagetestsupport.h"

#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/platform/win32/direct2d/d2dbitmap.h"
#include "vstgui/lib/platform/win32/direct2d/d2ddrawdevice.h"
#include "vstgui/lib/platform/win32/direct2d/d2dobjects.h"
#include "vstgui/lib/platform/win32/win32factory.h"

#include <d2d1.h>

#include <gtest/gtest.h>

#include <tuple>

namespace
{

using namespace VSTGUI;
using FenrowTest::kBlue;
using FenrowTest::kRed;

TEST(D2DDrawDeviceTest, CountsItsTargetBrushAndBitmapsWhileItLives)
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

// A window's target may have any DPI (the desktop's, 144 on a screen at
// 150 %): the device draws in its pixels all the same, the zoom being in
// each operation's transformation, and leaves BeginDraw and EndDraw to the
// caller.
TEST(D2DDrawDeviceTest, ACallersTargetIsDrawnInItsPixelsWhateverItsDPI)
{
    const auto& factory = *getPlatformFactory().asWin32Factory();
    const auto bitmap = factory.createBitmap(CPoint(40, 20));
    ASSERT_TRUE(bitmap);
    const auto properties = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 144.f, 144.f);
    COM::Ptr<ID2D1RenderTarget> target;
    ASSERT_TRUE(SUCCEEDED(factory.getD2DFactory()->CreateWicBitmapRenderTarget(
        bitmap.cast<D2DBitmap>()->getBitmap(), properties, target.adoptPtr())));
    EXPECT_EQ(createD2DDrawDevice(nullptr), nullptr);

    target->BeginDraw();
    {
        auto device = createD2DDrawDevice(target.get());
        ASSERT_TRUE(device);
        DrawDeviceState state;
        state.clip = CRect(0, 0, 40, 20);
        device->drawRect(state, CRect(0, 0, 40, 20), kDrawFilled, DrawDevicePaint{kBlue, kBlue, 1.});
        // the editor at 150 %: 10 x 10 points are 15 x 15 pixels
        state.transform = CGraphicsTransform(1.5, 0., 0., 1.5, 0., 0.);
        device->drawRect(state, CRect(0, 0, 10, 10), kDrawFilled, DrawDevicePaint{kRed, kRed, 1.});
    }
    ASSERT_TRUE(SUCCEEDED(target->EndDraw()));
    CColor pixel;
    for (const auto& [x, y, expected] :
         {std::tuple{1u, 1u, kRed}, std::tuple{14u, 14u, kRed}, std::tuple{15u, 10u, kBlue},
          std::tuple{10u, 15u, kBlue}, std::tuple{39u, 19u, kBlue}})
    {
        ASSERT_TRUE(bitmap->readPixel(x, y, pixel));
        EXPECT_TRUE(FenrowTest::colorNear(pixel, expected)) << "at " << x << ", " << y;
    }
}

} // namespace
