// The cairo draw device: draws into any cairo surface (an image surface off
// screen, an xcb surface for a window). Text uses cairo's own text calls on
// the face of a font file the bundle ships in its resources' Fonts folder,
// or, for a family it does not ship, on the font fontconfig picks for the
// name.
#pragma once

#include "../idrawdevice.h"
#include "../platformfactory.h"
#include <cairo.h>
#include <string>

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

/** the cairo font face for a family and style (cached): the bundle's, else
 *  the one fontconfig chooses */
cairo_font_face_t* fontFaceFor(const CFontDesc& font);

/** the file that face is read from; empty when unknown */
std::string fontFileFor(const CFontDesc& font);

/** the bundle's font families, then fontconfig's */
bool forEachFontFamily(const FontFamilyCallback& callback);

} // namespace Cairo
} // namespace VSTGUI
