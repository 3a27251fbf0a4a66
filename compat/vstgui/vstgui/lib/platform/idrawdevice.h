// Draw device: the platform seam below CDrawContext. CDrawContext keeps the
// drawing state (colours, line width, clip, transform, alpha) and hands the
// device one fully described operation at a time, so a platform (cairo on
// Linux, Direct2D on Windows) or a test recorder implements only these calls.
#pragma once

#include "../ccolor.h"
#include "../cdrawdefs.h"
#include "../cgraphicstransform.h"
#include "../crect.h"
#include "../cstring.h"
#include "../vstguifwd.h"

namespace VSTGUI
{

/** The state an operation is drawn under. */
struct DrawDeviceState
{
    /** from user coordinates to device pixels */
    CGraphicsTransform transform;
    /** clip rectangle in device pixels */
    CRect clip;
    /** multiplies every alpha */
    float globalAlpha{1.f};
    bool antiAliasing{true};
};

/** Colours and line width of a shape. */
struct DrawDevicePaint
{
    CColor fillColor;
    CColor frameColor;
    CCoord lineWidth{1.};
};

/** Font metrics in user units. */
struct DrawDeviceFontMetrics
{
    CCoord ascent{0.};
    CCoord descent{0.};
};

class IDrawDevice
{
public:
    virtual ~IDrawDevice() noexcept = default;

    virtual void drawRect(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                          const DrawDevicePaint& paint) = 0;
    virtual void drawEllipse(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                             const DrawDevicePaint& paint) = 0;
    virtual void drawLine(const DrawDeviceState& state, const CPoint& start, const CPoint& end,
                          const DrawDevicePaint& paint) = 0;
    /** draws sourceRect of the bitmap (its pixels) into destRect (user units) */
    virtual void drawBitmap(const DrawDeviceState& state, IPlatformBitmap& bitmap,
                            const CRect& sourceRect, const CRect& destRect, float alpha) = 0;
    /** sets the pixels of rect to transparent */
    virtual void clearRect(const DrawDeviceState& state, const CRect& rect) = 0;

    /** draws text with its baseline starting at origin */
    virtual void drawString(const DrawDeviceState& state, const UTF8String& text,
                            const CPoint& origin, const CFontDesc& font, const CColor& color) = 0;
    virtual CCoord getStringWidth(const UTF8String& text, const CFontDesc& font) = 0;
    virtual DrawDeviceFontMetrics getFontMetrics(const CFontDesc& font) = 0;
};

} // namespace VSTGUI
