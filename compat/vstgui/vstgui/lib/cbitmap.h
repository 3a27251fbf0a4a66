// Bitmaps: a PNG loaded by name from the resource folder, or an empty image
// when it cannot be read; and images holding several frames. A bitmap may
// hold the same picture at several scale factors (a 2x one for HiDPI); its
// size is in points, the first representation's pixels over its scale.
#pragma once

#include "cpoint.h"
#include "crect.h"
#include "cresourcedescription.h"
#include "platform/iplatformbitmap.h"
#include "vstguifwd.h"
#include <string>
#include <vector>

namespace VSTGUI
{

class CBitmap : public AtomicReferenceCounted
{
public:
    using BitmapVector = std::vector<PlatformBitmapPtr>;
    using const_iterator = BitmapVector::const_iterator;

    /** loads the image the description names; isLoaded () tells whether it could */
    explicit CBitmap(const CResourceDescription& desc);
    CBitmap(CCoord width, CCoord height);
    CBitmap(CPoint size, double scaleFactor = 1.);
    explicit CBitmap(const PlatformBitmapPtr& platformBitmap);
    ~CBitmap() noexcept override = default;

    /** draws the part of the image at offset into rect */
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                      float alpha = 1.f);

    CCoord getWidth() const;
    CCoord getHeight() const;
    CPoint getSize() const;

    bool isLoaded() const { return getPlatformBitmap() ? true : false; }

    const CResourceDescription& getResourceDescription() const { return resourceDesc; }

    /** the first representation */
    PlatformBitmapPtr getPlatformBitmap() const;
    /** replaces the first representation (null removes them all) */
    void setPlatformBitmap(const PlatformBitmapPtr& bitmap);

    /** adds a representation at another scale factor; false when the bitmap
     *  has none yet, the scale is taken or its size in points differs */
    bool addBitmap(const PlatformBitmapPtr& platformBitmap);
    /** the representation whose scale is nearest, the larger on a tie */
    PlatformBitmapPtr getBestPlatformBitmapForScaleFactor(double scaleFactor) const;

    const_iterator begin() const { return bitmaps.begin(); }
    const_iterator end() const { return bitmaps.end(); }

protected:
    CBitmap();

    CResourceDescription resourceDesc;
    // keeps a name the resource description points into
    std::string resourceName;
    BitmapVector bitmaps;
};

struct CMultiFrameBitmapDescription
{
    /** size of one frame */
    CPoint frameSize{};
    /** number of frames */
    uint16_t numFrames{};
    /** frames per row */
    uint16_t framesPerRow{1};
};

/** A bitmap holding frames in rows and columns, counted along each row. */
class CMultiFrameBitmap : public CBitmap
{
public:
    using CBitmap::CBitmap;

    CMultiFrameBitmap(const CResourceDescription& desc,
                      CMultiFrameBitmapDescription multiFrameDesc);

    /** false (and nothing changed) when the image is too small for it */
    bool setMultiFrameDesc(CMultiFrameBitmapDescription desc);
    CMultiFrameBitmapDescription getMultiFrameDesc() const { return description; }
    CPoint getFrameSize() const { return description.frameSize; }
    uint16_t getNumFrames() const { return description.numFrames; }
    uint16_t getNumFramesPerRow() const { return description.framesPerRow; }
    CRect calcFrameRect(uint32_t frameIndex) const;
    void drawFrame(CDrawContext* context, uint16_t frameIndex, CPoint pos);

    /** the frame that stands for a normalised value (nearest frame) */
    uint16_t normalizedValueToFrameIndex(float value) const;

private:
    CMultiFrameBitmapDescription description;
};

} // namespace VSTGUI
