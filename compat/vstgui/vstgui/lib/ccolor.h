// An 8-bit RGBA colour.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

// The default constructor gives opaque white, while MakeCColor's defaults give opaque black.
struct CColor
{
    constexpr CColor(uint8_t red = 255, uint8_t green = 255, uint8_t blue = 255,
                     uint8_t alpha = 255)
        : red(red), green(green), blue(blue), alpha(alpha)
    {
    }

    // Sets all four channels in place and returns the colour for chaining.
    CColor& operator()(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        red = r;
        green = g;
        blue = b;
        alpha = a;
        return *this;
    }

    bool operator==(const CColor& o) const
    {
        // Alpha takes part in the comparison, so transparent white is not equal to white.
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const CColor& o) const { return !(*this == o); }

    // Maps 0 to 255 onto 0 to 1; for example, 127 becomes about 0.498.
    double normRed() const { return red / 255.; }
    double normGreen() const { return green / 255.; }
    double normBlue() const { return blue / 255.; }
    double normAlpha() const { return alpha / 255.; }

    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};

inline constexpr CColor MakeCColor(uint8_t red = 0, uint8_t green = 0, uint8_t blue = 0,
                                   uint8_t alpha = 255)
{
    return CColor(red, green, blue, alpha);
}

// White colour channels with zero alpha.
static constexpr CColor kTransparentCColor = CColor(255, 255, 255, 0);
static constexpr CColor kBlackCColor = CColor(0, 0, 0, 255);
static constexpr CColor kWhiteCColor = CColor(255, 255, 255, 255);
static constexpr CColor kGreyCColor = CColor(127, 127, 127, 255);
static constexpr CColor kRedCColor = CColor(255, 0, 0, 255);
static constexpr CColor kGreenCColor = CColor(0, 255, 0, 255);
static constexpr CColor kBlueCColor = CColor(0, 0, 255, 255);
static constexpr CColor kYellowCColor = CColor(255, 255, 0, 255);
static constexpr CColor kCyanCColor = CColor(0, 255, 255, 255);
static constexpr CColor kMagentaCColor = CColor(255, 0, 255, 255);

} // namespace VSTGUI
