// A decoded image owned by the platform's drawing implementation.
#pragma once

#include "../ccolor.h"
#include "../cpoint.h"
#include "../vstguifwd.h"

namespace VSTGUI
{

class IPlatformBitmap : public AtomicReferenceCounted
{
public:
    /** size in pixels */
    virtual CPoint getSize() const = 0;
    virtual double getScaleFactor() const { return 1.; }
    virtual void setScaleFactor(double) {}
    /** reads one pixel (not premultiplied); false outside or when unsupported */
    virtual bool readPixel(uint32_t /*x*/, uint32_t /*y*/, CColor& /*color*/) const
    {
        return false;
    }
};

} // namespace VSTGUI
