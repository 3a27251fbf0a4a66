// The Direct2D draw device: draws on any Direct2D render target (a WIC
// bitmap off screen, a window's HWND or DC target) in device pixels, text
// with DirectWrite glyph runs.
#pragma once

#include "../../idrawdevice.h"
#include "../../iplatformbitmap.h"
#include "d2dobjects.h"

#include <d2d1.h>

#include <map>
#include <memory>
#include <tuple>

namespace VSTGUI
{

class D2DBitmap;

/** a device drawing on target between the caller's BeginDraw and EndDraw */
std::unique_ptr<IDrawDevice> createD2DDrawDevice(ID2D1RenderTarget* target);

class D2DDrawDevice final : public IDrawDevice
{
public:
    /** draws on target; when it opens the drawing itself (ownsDrawing),
     *  BeginDraw is called now and EndDraw when the device goes */
    D2DDrawDevice(ID2D1RenderTarget* target, bool ownsDrawing);
    ~D2DDrawDevice() noexcept override;
    D2DDrawDevice(const D2DDrawDevice&) = delete;
    D2DDrawDevice& operator=(const D2DDrawDevice&) = delete;

    /** a device drawing into bitmap through a WIC bitmap render target;
     *  what it drew is in the bitmap once the device is gone */
    static std::unique_ptr<D2DDrawDevice> forBitmap(const D2DBitmap& bitmap);

    void drawRect(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                  const DrawDevicePaint& paint) override;
    void drawEllipse(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                     const DrawDevicePaint& paint) override;
    void drawLine(const DrawDeviceState& state, const CPoint& start, const CPoint& end,
                  const DrawDevicePaint& paint) override;
    void drawBitmap(const DrawDeviceState& state, IPlatformBitmap& bitmap, const CRect& sourceRect,
                    const CRect& destRect, float alpha) override;
    void clearRect(const DrawDeviceState& state, const CRect& rect) override;
    void drawString(const DrawDeviceState& state, const UTF8String& text, const CPoint& origin,
                    const CFontDesc& font, const CColor& color) override;
    CCoord getStringWidth(const UTF8String& text, const CFontDesc& font) override;
    DrawDeviceFontMetrics getFontMetrics(const CFontDesc& font) override;

    /** the result of the drawing so far (EndDraw's, for a device that owns
     *  the drawing); S_OK when all went well */
    HRESULT getResult() const { return result; }

private:
    using RenderTarget = D2DObjects::Counted<ID2D1RenderTarget, D2DObjects::Kind::RenderTarget>;
    using SolidBrush = D2DObjects::Counted<ID2D1SolidColorBrush, D2DObjects::Kind::Brush>;
    using Bitmap = D2DObjects::Counted<ID2D1Bitmap, D2DObjects::Kind::Bitmap>;
    // a part of a bitmap in whole pixels: left, top, right, bottom
    using PartKey = std::tuple<IPlatformBitmap*, int32_t, int32_t, int32_t, int32_t>;
    struct Part
    {
        PlatformBitmapPtr keepAlive;
        Bitmap bitmap;
    };

    void keepPixels(const D2DBitmap& bitmap);
    bool begin(const DrawDeviceState& state);
    void end();
    ID2D1SolidColorBrush* brush(const CColor& color, float globalAlpha);
    ID2D1Bitmap* partOf(const D2DBitmap& bitmap, const CRect& pixels);

    RenderTarget target;
    bool ownsDrawing;
    HRESULT result{S_OK};
    SolidBrush solidBrush;
    std::map<PartKey, Part> parts;
};

} // namespace VSTGUI
