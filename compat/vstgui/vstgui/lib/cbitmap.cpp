/*
 * Holds one picture as a list of platform bitmaps at different scale factors; the first one sets
 * the size in points, and the others must match it. The constructors fill the list from a
 * resource, from a blank size or from a given platform bitmap, and drawing is handed to the draw
 * context. The multi-frame subclass treats the picture as a grid of equal frames laid out row by
 * row and maps a normalized value to a frame index.
 */
#include "cbitmap.h"
#include "cdrawcontext.h"
#include "platform/platformfactory.h"
#include <cmath>

namespace VSTGUI
{

CBitmap::CBitmap() = default;

CBitmap::CBitmap(const CResourceDescription& desc) : resourceDesc(desc)
{
    if (desc.type == CResourceDescription::kStringType)
    {
        // keep our own copy of the name the description points to
        resourceName = desc.u.name ? desc.u.name : "";
        // A null name becomes the empty string; the description now points into resourceName, so
        // it stays valid after the caller's string is gone.
        resourceDesc.u.name = resourceName.c_str();
    }
    // When the factory returns null, the list stays empty and getSize reports 0 by 0.
    if (auto platformBitmap = getPlatformFactory().createBitmap(resourceDesc))
        bitmaps.push_back(platformBitmap);
}

CBitmap::CBitmap(CCoord width, CCoord height) : CBitmap(CPoint(width, height)) {}

CBitmap::CBitmap(CPoint size, double scaleFactor)
{
    if (!std::isfinite(scaleFactor) || scaleFactor <= 0.)
        scaleFactor = 1.;
    // The size is given in points and the platform bitmap is made in pixels: 100 by 50 at scale 2
    // yields a 200 by 100 bitmap whose getSize still reports 100 by 50.
    size.x *= scaleFactor;
    size.y *= scaleFactor;
    if (auto platformBitmap = getPlatformFactory().createBitmap(size))
    {
        platformBitmap->setScaleFactor(scaleFactor);
        bitmaps.push_back(platformBitmap);
    }
}

CBitmap::CBitmap(const PlatformBitmapPtr& platformBitmap)
{
    if (platformBitmap)
        bitmaps.push_back(platformBitmap);
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (context)
        context->drawBitmap(this, rect, offset, alpha);
}

CCoord CBitmap::getWidth() const
{
    return getSize().x;
}

CCoord CBitmap::getHeight() const
{
    return getSize().y;
}

CPoint CBitmap::getSize() const
{
    auto platformBitmap = getPlatformBitmap();
    if (!platformBitmap)
        return {};
    auto size = platformBitmap->getSize();
    const auto scale = platformBitmap->getScaleFactor();
    return {size.x / scale, size.y / scale};
}

PlatformBitmapPtr CBitmap::getPlatformBitmap() const
{
    return bitmaps.empty() ? nullptr : bitmaps.front();
}

// A null bitmap removes every representation, not just the first.
void CBitmap::setPlatformBitmap(const PlatformBitmapPtr& bitmap)
{
    // replaces the first representation; the others stay
    if (!bitmap)
        bitmaps.clear();
    else if (bitmaps.empty())
        bitmaps.push_back(bitmap);
    else
        bitmaps.front() = bitmap;
}

bool CBitmap::addBitmap(const PlatformBitmapPtr& platformBitmap)
{
    if (!platformBitmap || bitmaps.empty())
        return false;
    const double scaleFactor = platformBitmap->getScaleFactor();
    if (!std::isfinite(scaleFactor) || scaleFactor <= 0.)
        return false;
    // a representation shows the same picture: its size in points must match
    auto size = platformBitmap->getSize();
    size.x /= scaleFactor;
    size.y /= scaleFactor;
    if (size != getSize())
        return false;
    for (const auto& bitmap : bitmaps)
    {
        // A second pointer to the same platform bitmap, or another bitmap at a scale already held,
        // is refused, so each scale appears only once.
        if (bitmap == platformBitmap || bitmap->getScaleFactor() == scaleFactor)
            return false;
    }
    bitmaps.push_back(platformBitmap);
    return true;
}

PlatformBitmapPtr CBitmap::getBestPlatformBitmapForScaleFactor(double scaleFactor) const
{
    // the nearest scale; between two equally near, the larger one (sharper)
    PlatformBitmapPtr best;
    double bestDistance = 0.;
    for (const auto& bitmap : bitmaps)
    {
        // With representations at 1 and 2 and a request for 1.5, both are 0.5 away and the one at
        // 2 wins; an empty list returns null.
        const double distance = std::abs(bitmap->getScaleFactor() - scaleFactor);
        if (!best || distance < bestDistance ||
            (distance == bestDistance && bitmap->getScaleFactor() > best->getScaleFactor()))
        {
            best = bitmap;
            bestDistance = distance;
        }
    }
    return best;
}

//------------------------------------------------------------------------
CMultiFrameBitmap::CMultiFrameBitmap(const CResourceDescription& desc,
                                     CMultiFrameBitmapDescription multiFrameDesc)
    : CBitmap(desc)
{
    setMultiFrameDesc(multiFrameDesc);
}

bool CMultiFrameBitmap::setMultiFrameDesc(CMultiFrameBitmapDescription desc)
{
    // With numFrames 10, framesPerRow 4 and 20 by 20 frames there are 4 columns and 3 rows, so the
    // bitmap must be at least 80 by 60 points. On any failure the earlier description is kept.
    if (desc.numFrames == 0 || desc.framesPerRow == 0 || !(desc.frameSize.x > 0.) ||
        !(desc.frameSize.y > 0.))
        return false;
    const auto columns = std::min<uint32_t>(desc.framesPerRow, desc.numFrames);
    const auto rows = (desc.numFrames + desc.framesPerRow - 1u) / desc.framesPerRow;
    const auto size = getSize();
    if (columns * desc.frameSize.x > size.x || rows * desc.frameSize.y > size.y)
        return false;
    description = desc;
    return true;
}

CRect CMultiFrameBitmap::calcFrameRect(uint32_t frameIndex) const
{
    if (description.numFrames == 0 || description.framesPerRow == 0)
        return {};
    // Indices past the end show the last frame. With 4 frames per row, index 6 is row 1, column 2,
    // offset by twice the frame width and once the frame height.
    if (frameIndex >= description.numFrames)
        frameIndex = description.numFrames - 1u;
    const auto row = frameIndex / description.framesPerRow;
    const auto column = frameIndex % description.framesPerRow;
    CRect r(0., 0., description.frameSize.x, description.frameSize.y);
    r.offset(column * description.frameSize.x, row * description.frameSize.y);
    return r;
}

void CMultiFrameBitmap::drawFrame(CDrawContext* context, uint16_t frameIndex, CPoint pos)
{
    if (!context || description.numFrames == 0)
        return;
    const auto frameRect = calcFrameRect(frameIndex);
    // The destination is a frameSize rectangle at pos, and the source is read from the frame's
    // top-left corner in the bitmap.
    context->drawBitmap(this, CRect(pos, description.frameSize), frameRect.getTopLeft());
}

uint16_t CMultiFrameBitmap::normalizedValueToFrameIndex(float value) const
{
    if (description.numFrames < 2 || !(value > 0.f))
        return 0;
    if (value > 1.f)
        value = 1.f;
    // Adding 0.5 before truncation rounds to the nearest frame: with 10 frames, 0.5 gives 4.5 +
    // 0.5 = 5. NaN and values at or below 0 give frame 0.
    return static_cast<uint16_t>(value * (description.numFrames - 1) + 0.5f);
}

} // namespace VSTGUI
