// A point or a size in view coordinates.
#pragma once

#include "vstguifwd.h"
#include <cmath>

namespace VSTGUI
{

struct CPoint
{
    // Used both as a position and, in CRect, as a width and height.
    constexpr CPoint(CCoord x = 0., CCoord y = 0.) : x(x), y(y) {}

    // Sets both coordinates and returns the point for chaining.
    CPoint& operator()(CCoord nx, CCoord ny)
    {
        x = nx;
        y = ny;
        return *this;
    }

    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }

    CPoint operator+(const CPoint& other) const { return {x + other.x, y + other.y}; }
    CPoint operator-(const CPoint& other) const { return {x - other.x, y - other.y}; }
    CPoint operator-() const { return {-x, -y}; }
    CPoint& operator+=(const CPoint& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    CPoint& operator-=(const CPoint& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }

    // Scales both coordinates: (2, 3) * 1.5 gives (3, 4.5).
    CPoint operator*(double factor) const { return {x * factor, y * factor}; }

    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& offset(const CPoint& p) { return offset(p.x, p.y); }
    // Moves by the negated point: (5, 5) with offsetInverse (2, 1) gives (3, 4).
    CPoint& offsetInverse(const CPoint& p) { return offset(-p.x, -p.y); }

    // Rounds halves upward: 2.5 becomes 3 and -2.5 becomes -2.
    CPoint& makeIntegral()
    {
        x = std::floor(x + 0.5);
        y = std::floor(y + 0.5);
        return *this;
    }

    CCoord x;
    CCoord y;
};

} // namespace VSTGUI
