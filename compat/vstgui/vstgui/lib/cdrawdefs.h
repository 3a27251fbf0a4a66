// Drawing enumerations.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

// Whether shapes are outlined with the frame colour, filled with the fill colour, or both.
enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked
};

// kNonIntegralMode is a bit mask that can be combined with either anti-aliasing value.
enum CDrawModeFlags : uint32_t
{
    kAliasing = 0,
    kAntiAliasing = 1,
    kNonIntegralMode = 0xF000000
};

struct CDrawMode
{
    constexpr CDrawMode(uint32_t mode = kAliasing) : mode(mode) {}
    // kAntiAliasing|kNonIntegralMode gives 1.
    uint32_t modeIgnoringIntegralMode() const { return mode & ~kNonIntegralMode; }
    // Integral only when none of the mask's bits are set.
    bool integralMode() const { return (mode & kNonIntegralMode) == 0; }
    uint32_t operator()() const { return mode; }
    bool operator==(const CDrawMode& m) const { return mode == m.mode; }
    bool operator!=(const CDrawMode& m) const { return mode != m.mode; }

private:
    uint32_t mode;
};

} // namespace VSTGUI
