/*
 * Computes the geometry the draw devices share. shapeRect normalises a rectangle and, for a stroke
 * alone, insets it. placeBitmapPart checks both rectangles, clips the source to the bitmap, then
 * maps whole-pixel and exact rectangles into destination units through a single scale.
 */
#include "drawgeometry.h"

#include <cmath>

namespace VSTGUI
{

bool isFiniteRect(const CRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

CRect shapeRect(const CRect& rect, CDrawStyle style, CCoord lineWidth)
{
    CRect r(rect);
    r.normalize();
    // Only kDrawStroked is inset; a fill, or a fill with a stroke, keeps the full rectangle.
    // Example: 0,0,10,10 with line width 2 gives 1,1,9,9.
    if (style == kDrawStroked)
        r.inset(lineWidth / 2., lineWidth / 2.);
    return r;
}

Optional<BitmapPlacement> placeBitmapPart(const CPoint& bitmapSize, const CRect& sourceRect,
                                          const CRect& destRect)
{
    if (!isFiniteRect(sourceRect) || !isFiniteRect(destRect))
        return {};
    CRect source(sourceRect);
    source.normalize();
    CRect dest(destRect);
    dest.normalize();
    if (source.isEmpty() || dest.isEmpty())
        return {};
    CRect inside(source);
    inside.bound(CRect(CPoint(0., 0.), bitmapSize));
    if (inside.isEmpty())
        return {};
    BitmapPlacement placement;
    // Scale is destination size over source size: a 16 pixel wide source drawn into 32 units gives
    // 2 across.
    placement.scale =
        CPoint(dest.getWidth() / source.getWidth(), dest.getHeight() / source.getHeight());
    const auto toDest = [&](const CRect& r)
    {
        return CRect(dest.left + (r.left - source.left) * placement.scale.x,
                     dest.top + (r.top - source.top) * placement.scale.y,
                     dest.left + (r.right - source.left) * placement.scale.x,
                     dest.top + (r.bottom - source.top) * placement.scale.y);
    };
    // Fractional edges widen outward to whole pixels: an inside of 2.5..7.2 becomes 2..8.
    // pixelsDest maps that wider block, while visible keeps only the exact part.
    placement.pixels = CRect(std::floor(inside.left), std::floor(inside.top),
                             std::ceil(inside.right), std::ceil(inside.bottom));
    placement.pixelsDest = toDest(placement.pixels);
    placement.visible = toDest(inside);
    return placement;
}

} // namespace VSTGUI
