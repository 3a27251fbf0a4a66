// An axis-aligned rectangle: left and top inside, right and bottom outside.
#pragma once

#include "cpoint.h"
#include <algorithm>

namespace VSTGUI
{

struct CRect
{
    constexpr CRect(CCoord left = 0., CCoord top = 0., CCoord right = 0., CCoord bottom = 0.)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    // size is a width and height added to origin: origin (10, 20) with size (30, 5) gives right 40
    // and bottom 25.
    CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    CRect& operator()(CCoord l, CCoord t, CCoord r, CCoord b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }

    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    // Keeps left and moves right; a negative width puts right left of left until normalize is
    // called.
    CRect& setWidth(CCoord width)
    {
        right = left + width;
        return *this;
    }
    CRect& setHeight(CCoord height)
    {
        bottom = top + height;
        return *this;
    }

    CPoint getTopLeft() const { return {left, top}; }
    CPoint getTopRight() const { return {right, top}; }
    CPoint getBottomLeft() const { return {left, bottom}; }
    CPoint getBottomRight() const { return {right, bottom}; }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    CPoint getCenter() const { return {left + getWidth() / 2., top + getHeight() / 2.}; }

    CRect& setTopLeft(const CPoint& p)
    {
        left = p.x;
        top = p.y;
        return *this;
    }
    CRect& setBottomRight(const CPoint& p)
    {
        right = p.x;
        bottom = p.y;
        return *this;
    }
    CRect& setSize(const CPoint& size)
    {
        setWidth(size.x);
        return setHeight(size.y);
    }

    CRect& offset(CCoord x, CCoord y)
    {
        left += x;
        right += x;
        top += y;
        bottom += y;
        return *this;
    }
    CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    CRect& offsetInverse(const CPoint& p) { return offset(-p.x, -p.y); }
    // Moves without resizing, by the distance from the current top-left to the target.
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }

    /** shrinks by deltaX on the left and right and by deltaY on top and bottom */
    CRect& inset(CCoord deltaX, CCoord deltaY)
    {
        // (0, 0, 100, 20) inset by (4, 2) gives (4, 2, 96, 18); an inset beyond half the width
        // leaves left greater than right.
        left += deltaX;
        right -= deltaX;
        top += deltaY;
        bottom -= deltaY;
        return *this;
    }
    CRect& inset(const CPoint& p) { return inset(p.x, p.y); }
    /** grows by deltaX on the left and right and by deltaY on top and bottom */
    CRect& extend(CCoord deltaX, CCoord deltaY) { return inset(-deltaX, -deltaY); }
    CRect& extend(const CPoint& p) { return extend(p.x, p.y); }

    // Moves the top-left to (0, 0) and keeps the size.
    CRect& originize() { return offset(-left, -top); }

    CRect& normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }

    // Each edge is rounded on its own, so the width can change: (0.4, 0, 10.6, 1) becomes (0, 0,
    // 11, 1).
    CRect& makeIntegral()
    {
        left = std::floor(left + 0.5);
        top = std::floor(top + 0.5);
        right = std::floor(right + 0.5);
        bottom = std::floor(bottom + 0.5);
        return *this;
    }

    // Zero-width, zero-height and inverted rectangles all count as empty.
    bool isEmpty() const { return right <= left || bottom <= top; }

    bool pointInside(const CPoint& where) const
    {
        // Half-open: a point on the right or bottom edge is outside, so x 100 is outside (0, 0,
        // 100, 20).
        return where.x >= left && where.x < right && where.y >= top && where.y < bottom;
    }

    bool rectInside(const CRect& r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }

    bool rectOverlap(const CRect& r) const
    {
        // The comparisons are strict, so rectangles that only share an edge do not overlap.
        return right > r.left && left < r.right && bottom > r.top && top < r.bottom;
    }

    /** intersection with r (an empty rectangle when they do not meet) */
    CRect& bound(const CRect& r)
    {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::min(right, r.right);
        bottom = std::min(bottom, r.bottom);
        // When the rectangles do not meet, the result collapses at the clamped edge: (0, 0, 10,
        // 10) bound by (20, 0, 30, 10) gives (20, 0, 20, 10).
        if (right < left)
            right = left;
        if (bottom < top)
            bottom = top;
        return *this;
    }

    /** smallest rectangle holding both */
    CRect& unite(const CRect& r)
    {
        // An empty rectangle still extends the result: (0, 0, 10, 10) united with (50, 50, 50, 50)
        // gives (0, 0, 50, 50).
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }

    CRect& centerInside(const CRect& r)
    {
        // Keeps this rectangle's size and puts its centre on r's centre, so a 10x10 rectangle
        // centred in (0, 0, 100, 50) becomes (45, 20, 55, 30).
        auto c = r.getCenter();
        return moveTo(c.x - getWidth() / 2., c.y - getHeight() / 2.);
    }

    CCoord left;
    CCoord top;
    CCoord right;
    CCoord bottom;
};

} // namespace VSTGUI
