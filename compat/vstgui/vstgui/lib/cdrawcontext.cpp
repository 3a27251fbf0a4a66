#include "cdrawcontext.h"
#include "cbitmap.h"
#include <cmath>

namespace VSTGUI
{

// Each drawing call builds a fresh device state from currentState and forwards it, with a paint,
// to IDrawDevice. The device state holds the current transform combined with the scale factor, the
// clip in device pixels, the global alpha and an anti-aliasing flag. saveGlobalState and
// restoreGlobalState stack whole states, while pushTransform and popTransform stack only
// transforms, and the Transform guard drives that second pair. The two stacks are independent of
// each other. The clip rectangle is kept in device pixels and is converted through deviceTransform
// whenever it is set or read.
CDrawContext::CDrawContext(IDrawDevice& device, const CRect& surfaceRect, double scaleFactor)
    : device(device), surfaceRect(surfaceRect),
      scaleFactor(std::isfinite(scaleFactor) && scaleFactor > 0. ? scaleFactor : 1.)
{
    currentState.font = kSystemFont;
    currentState.clipRect = surfaceRect;
    currentState.drawMode = kAliasing;
}

CDrawContext::~CDrawContext() noexcept = default;

CGraphicsTransform CDrawContext::deviceTransform() const
{
    // Combines the scale factor with the views' transform. With scale 2 and an identity transform,
    // the point (10,5) maps to (20,10).
    return CGraphicsTransform().scale(scaleFactor, scaleFactor) * currentState.transform;
}

DrawDeviceState CDrawContext::deviceState() const
{
    DrawDeviceState state;
    state.transform = deviceTransform();
    state.clip = currentState.clipRect;
    state.globalAlpha = currentState.globalAlpha;
    // The non-integral bits are masked off first, so only a mode whose remaining value is exactly
    // kAntiAliasing turns anti-aliasing on.
    state.antiAliasing = currentState.drawMode.modeIgnoringIntegralMode() == kAntiAliasing;
    return state;
}

DrawDevicePaint CDrawContext::paint() const
{
    return {currentState.fillColor, currentState.frameColor, currentState.lineWidth};
}

void CDrawContext::drawLine(const LinePair& line)
{
    device.drawLine(deviceState(), line.first, line.second, paint());
}

void CDrawContext::drawLines(const LineList& lines)
{
    for (const auto& line : lines)
        drawLine(line);
}

void CDrawContext::drawRect(const CRect& rect, const CDrawStyle drawStyle)
{
    device.drawRect(deviceState(), rect, drawStyle, paint());
}

void CDrawContext::drawEllipse(const CRect& rect, const CDrawStyle drawStyle)
{
    device.drawEllipse(deviceState(), rect, drawStyle, paint());
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    // A point is a filled 1x1 rectangle painted with its own colour for fill and frame, so the
    // context's current colours stay untouched.
    DrawDevicePaint p{color, color, 1.};
    device.drawRect(deviceState(), CRect(point.x, point.y, point.x + 1., point.y + 1.), kDrawFilled,
                    p);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    if (!bitmap)
        return;
    // The representation is chosen for the pixels it lands on: the context's
    // scale factor times the transformation's scale, when that scales both
    // axes alike (zoomed frames); a distorting one leaves the scale factor.
    double pixelsPerPoint = scaleFactor;
    const auto& t = currentState.transform;
    // Holds only for a uniform scale with no rotation or shear. For example, scale factor 2 with a
    // 1.5 zoom gives 3 pixels per point. abs keeps a mirroring scale positive.
    if (t.m11 == t.m22 && t.m12 == 0. && t.m21 == 0.)
        pixelsPerPoint *= std::abs(t.m11);
    auto platformBitmap = bitmap->getBestPlatformBitmapForScaleFactor(pixelsPerPoint);
    if (!platformBitmap)
        return;
    // the bitmap's pixel at offset lands on the destination's top-left corner
    const double bitmapScale = platformBitmap->getScaleFactor();
    // Offset (4,2), a 10x8 destination and a 2x representation give the source (8,4,28,20), in the
    // representation's own pixels.
    CRect source(offset.x * bitmapScale, offset.y * bitmapScale,
                 (offset.x + dest.getWidth()) * bitmapScale,
                 (offset.y + dest.getHeight()) * bitmapScale);
    device.drawBitmap(deviceState(), *platformBitmap, source, dest, alpha);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CPoint& pos, float alpha)
{
    // The destination takes the bitmap's size in points, so the whole image is drawn unscaled at
    // pos.
    if (bitmap)
        drawBitmap(bitmap, CRect(pos, bitmap->getSize()), CPoint(0, 0), alpha);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, float alpha)
{
    drawBitmap(bitmap, CPoint(0, 0), alpha);
}

void CDrawContext::clearRect(const CRect& rect)
{
    device.clearRect(deviceState(), rect);
}

void CDrawContext::setLineWidth(CCoord width)
{
    // A NaN, infinite or negative width is ignored and the old width stays.
    if (std::isfinite(width) && width >= 0.)
        currentState.lineWidth = width;
}

void CDrawContext::setDrawMode(CDrawMode mode)
{
    currentState.drawMode = mode;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // The clip comes in current coordinates and is stored in device pixels, cut to the surface. At
    // scale 2, (0,0,50,50) becomes (0,0,100,100) before the bound.
    CRect absolute(clip);
    deviceTransform().transform(absolute);
    absolute.bound(surfaceRect);
    currentState.clipRect = absolute;
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = currentState.clipRect;
    // Maps the stored device-pixel clip back through the inverse transform, so the result reflects
    // any cut made at the surface edge.
    deviceTransform().inverse().transform(clip);
    return clip;
}

void CDrawContext::resetClipRect()
{
    currentState.clipRect = surfaceRect;
}

void CDrawContext::setFillColor(const CColor& color)
{
    currentState.fillColor = color;
}

void CDrawContext::setFrameColor(const CColor& color)
{
    currentState.frameColor = color;
}

void CDrawContext::setFontColor(const CColor& color)
{
    currentState.fontColor = color;
}

void CDrawContext::setFont(const CFontRef font, const CCoord& size, const int32_t& style)
{
    if (!font)
        return;
    // A size of 0 or below, or a style of -1, means keep the font's own value. A copy is made only
    // when something really changes, so shared fonts such as the stock ones are never modified.
    if ((size > 0. && size != font->getSize()) || (style != -1 && style != font->getStyle()))
    {
        currentState.font = makeOwned<CFontDesc>(*font);
        if (size > 0.)
            currentState.font->setSize(size);
        if (style != -1)
            currentState.font->setStyle(style);
    }
    else
        currentState.font = font;
}

CCoord CDrawContext::getStringWidth(UTF8StringPtr pStr)
{
    // Null text or no font measures as 0.
    if (!pStr || !currentState.font)
        return 0.;
    return device.getStringWidth(UTF8String(pStr), *currentState.font);
}

void CDrawContext::drawString(UTF8StringPtr string, const CRect& rect, const CHoriTxtAlign hAlign,
                              bool antialias)
{
    // Null or empty text, or no font, draws nothing.
    if (!string || !*string || !currentState.font)
        return;
    const UTF8String text(string);
    const auto metrics = device.getFontMetrics(*currentState.font);
    const auto width = device.getStringWidth(text, *currentState.font);
    // The baseline sits half of (ascent - descent) below the middle of the rect. With top 0,
    // height 20, ascent 10 and descent 4, y is 13. Any other alignment stays left.
    CPoint origin(rect.left,
                  rect.top + rect.getHeight() / 2. + (metrics.ascent - metrics.descent) / 2.);
    if (hAlign == kCenterText)
        origin.x += (rect.getWidth() - width) / 2.;
    else if (hAlign == kRightText)
        origin.x = rect.right - width;
    auto state = deviceState();
    state.antiAliasing = antialias;
    device.drawString(state, text, origin, *currentState.font, currentState.fontColor);
}

void CDrawContext::drawString(UTF8StringPtr string, const CPoint& point, bool antialias)
{
    if (!string || !*string || !currentState.font)
        return;
    auto state = deviceState();
    state.antiAliasing = antialias;
    device.drawString(state, UTF8String(string), point, *currentState.font, currentState.fontColor);
}

void CDrawContext::setGlobalAlpha(float newAlpha)
{
    // NaN fails the >= test and becomes 0; the result is then clamped to the range 0 to 1.
    if (!(newAlpha >= 0.f))
        newAlpha = 0.f;
    currentState.globalAlpha = newAlpha > 1.f ? 1.f : newAlpha;
}

void CDrawContext::saveGlobalState()
{
    // The saved state includes the font, colours, clip and transform.
    globalStatesStack.push(currentState);
}

void CDrawContext::restoreGlobalState()
{
    // A restore with no matching save is ignored.
    if (globalStatesStack.empty())
        return;
    currentState = globalStatesStack.top();
    globalStatesStack.pop();
}

void CDrawContext::pushTransform(const CGraphicsTransform& t)
{
    transformStack.push(currentState.transform);
    // The new transform is concatenated onto the current one; the previous transform is stacked so
    // it can be restored exactly.
    currentState.transform = currentState.transform * t;
}

void CDrawContext::popTransform()
{
    // A pop without a matching push is ignored.
    if (transformStack.empty())
        return;
    currentState.transform = transformStack.top();
    transformStack.pop();
}

CDrawContext::Transform::Transform(CDrawContext& context, const CGraphicsTransform& transformation)
    : context(context), pushed(!transformation.isInvariant())
{
    if (pushed)
        context.pushTransform(transformation);
}

CDrawContext::Transform::~Transform() noexcept
{
    if (pushed)
        context.popTransform();
}

} // namespace VSTGUI
