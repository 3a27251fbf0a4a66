// The cairo draw device: draws into any cairo surface (an image surface off
// screen, an xcb surface for a window). Text uses cairo's own text calls on
// a font fontconfig picks for the family name.
#pragma once

#include "../idrawdevice.h"
#include <cairo.h>

namespace VSTGUI
{
namespace Cairo
{

class DrawDevice : public IDrawDevice
{
public:
    /** draws on surface (adds a reference to it) */
    explicit DrawDevice(cairo_surface_t* surface);
    ~DrawDevice() noexcept override;
    DrawDevice(const DrawDevice&) = delete;
    DrawDevice& operator=(const DrawDevice&) = delete;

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

    /** makes everything drawn reach the surface */
    void flush();

private:
    bool begin(const DrawDeviceState& state);
    void end();
    void setColor(const CColor& color, float globalAlpha);
    void finishShape(CDrawStyle style, const DrawDevicePaint& paint, float globalAlpha);
    void selectFont(const CFontDesc& font);

    cairo_t* cr;
};

/** the cairo font face fontconfig chooses for a family and style (cached) */
cairo_font_face_t* fontFaceFor(const CFontDesc& font);

} // namespace Cairo
} // namespace VSTGUI
