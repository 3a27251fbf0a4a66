// The geometry every draw device works out alike: the rectangle a shape is
// drawn in, and where a part of a bitmap lands.
#pragma once

#include "../../cdrawdefs.h"
#include "../../cpoint.h"
#include "../../crect.h"
#include "../../optional.h"

namespace VSTGUI
{

/** whether every coordinate is a finite number */
bool isFiniteRect(const CRect& r);

/** the rectangle a shape is drawn in: normalised, and for a stroke alone
 *  inset by half the line width, so the stroke stays inside the shape */
CRect shapeRect(const CRect& rect, CDrawStyle style, CCoord lineWidth);

/** A part of a bitmap (sourceRect, in its pixels) drawn into destRect (user
 *  units): bitmap pixel p lands on dest's top left + (p - source's top
 *  left) * scale. A device draws the whole pixels of the part as an image
 *  of its own, its edges repeated outward, so a scaled frame of a filmstrip
 *  never blends in its neighbours, and shows it only where the source lies
 *  inside the bitmap. */
struct BitmapPlacement
{
    /** the whole bitmap pixels the part covers */
    CRect pixels;
    /** where those pixels land, in user units */
    CRect pixelsDest;
    /** the part of the destination that shows the bitmap */
    CRect visible;
    /** user units per bitmap pixel, across and down */
    CPoint scale;
};

/** nothing to draw when a rectangle is not finite or empty, or the source
 *  lies outside the bitmap */
Optional<BitmapPlacement> placeBitmapPart(const CPoint& bitmapSize, const CRect& sourceRect,
                                          const CRect& destRect);

} // namespace VSTGUI
