// Font description: family name, size in points (pixels at zoom 1) and style.
#pragma once

#include "cstring.h"
#include "vstguifwd.h"

namespace VSTGUI
{

// A reference-counted font value whose setters can be overridden.
class CFontDesc : public AtomicReferenceCounted
{
public:
    // Defaults to an empty name, size 0 and style 0.
    CFontDesc(const UTF8String& name = "", const CCoord& size = 0, const int32_t style = 0)
        : name(name), size(size), style(style)
    {
    }
    // Starts a fresh reference-count base instead of copying the source's count.
    CFontDesc(const CFontDesc& font)
        : AtomicReferenceCounted(), name(font.name), size(font.size), style(font.style)
    {
    }
    ~CFontDesc() noexcept override = default;

    const UTF8String& getName() const { return name; }
    const CCoord& getSize() const { return size; }
    const int32_t& getStyle() const { return style; }

    virtual void setName(const UTF8String& newName) { name = newName; }
    virtual void setSize(CCoord newSize) { size = newSize; }
    virtual void setStyle(int32_t newStyle) { style = newStyle; }

    // Copies name, size and style only; the reference count is left as it is.
    CFontDesc& operator=(const CFontDesc& f)
    {
        name = f.name;
        size = f.size;
        style = f.style;
        return *this;
    }
    bool operator==(const CFontDesc& f) const
    {
        // Compares by value, with the size compared exactly as a floating-point number.
        return name == f.name && size == f.size && style == f.style;
    }
    bool operator!=(const CFontDesc& f) const { return !(*this == f); }

    /** releases the shared system fonts; called by exit */
    static void cleanup();

private:
    UTF8String name;
    CCoord size;
    int32_t style;
};

// Shared stock fonts; CDrawContext::setFont copies one before changing its size or style.
extern const CFontRef kSystemFont;
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;
extern const CFontRef kSymbolFont;

} // namespace VSTGUI
