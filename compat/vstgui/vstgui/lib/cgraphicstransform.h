// Affine transformation: x' = m11 x + m12 y + dx, y' = m21 x + m22 y + dy.
#pragma once

#include "crect.h"

namespace VSTGUI
{

// The six doubles form the 2x3 affine matrix. A default-constructed value is the identity, which
// is also what inverse() returns for a singular matrix.
struct CGraphicsTransform
{
    double m11{1.};
    double m12{0.};
    double m21{0.};
    double m22{1.};
    double dx{0.};
    double dy{0.};

    CGraphicsTransform(double m11 = 1., double m12 = 0., double m21 = 0., double m22 = 1.,
                       double dx = 0., double dy = 0.)
        : m11(m11), m12(m12), m21(m21), m22(m22), dx(dx), dy(dy)
    {
    }

    // The new translation is multiplied on the left, so it runs after the existing mapping. For
    // example, scale(2,2) followed by translate(5,0) sends x=1 to 2 and then to 7.
    CGraphicsTransform& translate(double tx, double ty)
    {
        *this = CGraphicsTransform(1., 0., 0., 1., tx, ty) * *this;
        return *this;
    }
    CGraphicsTransform& translate(const CPoint& p) { return translate(p.x, p.y); }
    CGraphicsTransform& scale(double sx, double sy)
    {
        *this = CGraphicsTransform(sx, 0., 0., sy, 0., 0.) * *this;
        return *this;
    }
    CGraphicsTransform& scale(const CPoint& p) { return scale(p.x, p.y); }

    /** this transformation applied after t */
    CGraphicsTransform operator*(const CGraphicsTransform& t) const
    {
        // The offset column is this matrix applied to t's offset, plus this offset. That makes
        // (A*B).transform(p) equal A.transform(B.transform(p)).
        return CGraphicsTransform(m11 * t.m11 + m12 * t.m21, m11 * t.m12 + m12 * t.m22,
                                  m21 * t.m11 + m22 * t.m21, m21 * t.m12 + m22 * t.m22,
                                  m11 * t.dx + m12 * t.dy + dx, m21 * t.dx + m22 * t.dy + dy);
    }

    bool isInvariant() const
    {
        // Exact floating point comparison, so a product that only rounds to the identity does not
        // count as one.
        return m11 == 1. && m12 == 0. && m21 == 0. && m22 == 1. && dx == 0. && dy == 0.;
    }
    bool operator==(const CGraphicsTransform& t) const
    {
        return m11 == t.m11 && m12 == t.m12 && m21 == t.m21 && m22 == t.m22 && dx == t.dx &&
               dy == t.dy;
    }
    bool operator!=(const CGraphicsTransform& t) const { return !(*this == t); }

    // The 2x2 part is inverted through its determinant, and the offset is mapped back through that
    // inverse. For example, x'=2x+4 gives i11=0.5 and dx=-2, so 10 maps back to 3.
    CGraphicsTransform inverse() const
    {
        const double det = m11 * m22 - m12 * m21;
        if (det == 0.)
            return {};
        const double i11 = m22 / det, i12 = -m12 / det, i21 = -m21 / det, i22 = m11 / det;
        return CGraphicsTransform(i11, i12, i21, i22, -(i11 * dx + i12 * dy),
                                  -(i21 * dx + i22 * dy));
    }

    void transform(CCoord& x, CCoord& y) const
    {
        // Both results are computed before either is stored, so the new y uses the original x.
        const CCoord nx = m11 * x + m12 * y + dx;
        const CCoord ny = m21 * x + m22 * y + dy;
        x = nx;
        y = ny;
    }
    CPoint& transform(CPoint& p) const
    {
        transform(p.x, p.y);
        return p;
    }
    /** transforms the corners and keeps the bounding box */
    CRect& transform(CRect& r) const
    {
        // All four corners are mapped because a rotation or a negative scale can make any corner
        // the extreme. For example, scale(-1,1) turns 0..10 into -10..0.
        CPoint a(r.left, r.top), b(r.right, r.top), c(r.left, r.bottom), d(r.right, r.bottom);
        transform(a);
        transform(b);
        transform(c);
        transform(d);
        r.left = std::min(std::min(a.x, b.x), std::min(c.x, d.x));
        r.right = std::max(std::max(a.x, b.x), std::max(c.x, d.x));
        r.top = std::min(std::min(a.y, b.y), std::min(c.y, d.y));
        r.bottom = std::max(std::max(a.y, b.y), std::max(c.y, d.y));
        return r;
    }
    CPoint transform(const CPoint& p) const
    {
        CPoint r(p);
        return transform(r);
    }
    CRect transform(const CRect& rect) const
    {
        CRect r(rect);
        return transform(r);
    }
};

} // namespace VSTGUI
