#include "cairodrawdevice.h"
#include "../../cfont.h"
#include "cairobitmap.h"
#include <cairo-ft.h>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <map>
#include <string>
#include <utility>

namespace VSTGUI
{
namespace Cairo
{
namespace
{

bool isFinite(const CRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

// One face per family and style for the life of the module.
class FontFaceCache
{
public:
    ~FontFaceCache()
    {
        for (auto& entry : faces)
            cairo_font_face_destroy(entry.second);
    }

    cairo_font_face_t* get(const CFontDesc& font)
    {
        const auto style = font.getStyle() & (kBoldFace | kItalicFace);
        auto key = std::make_pair(font.getName().getString(), style);
        auto it = faces.find(key);
        if (it != faces.end())
            return it->second;
        auto face = create(key.first, style);
        faces.emplace(key, face);
        return face;
    }

private:
    static cairo_font_face_t* create(const std::string& family, int32_t style)
    {
        cairo_font_face_t* face = nullptr;
        if (auto pattern = FcPatternCreate())
        {
            FcPatternAddString(
                pattern, FC_FAMILY,
                reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT,
                                (style & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT,
                                (style & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (auto match = FcFontMatch(nullptr, pattern, &result))
            {
                face = cairo_ft_font_face_create_for_pattern(match);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        if (!face || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
        {
            if (face)
                cairo_font_face_destroy(face);
            face = cairo_toy_font_face_create(
                "sans-serif",
                (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        }
        return face;
    }

    std::map<std::pair<std::string, int32_t>, cairo_font_face_t*> faces;
};

FontFaceCache& fontFaceCache()
{
    static FontFaceCache cache;
    return cache;
}

} // namespace

cairo_font_face_t* fontFaceFor(const CFontDesc& font)
{
    return fontFaceCache().get(font);
}

DrawDevice::DrawDevice(cairo_surface_t* surface) : cr(cairo_create(surface)) {}

DrawDevice::~DrawDevice() noexcept
{
    flush();
    cairo_destroy(cr);
}

void DrawDevice::flush()
{
    cairo_surface_flush(cairo_get_target(cr));
}

bool DrawDevice::begin(const DrawDeviceState& state)
{
    if (state.clip.isEmpty() || !isFinite(state.clip))
        return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, state.clip.left, state.clip.top, state.clip.getWidth(),
                    state.clip.getHeight());
    cairo_clip(cr);
    const auto& t = state.transform;
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.m11, t.m21, t.m12, t.m22, t.dx, t.dy);
    if (t.m11 * t.m22 - t.m12 * t.m21 == 0.)
    {
        cairo_restore(cr);
        return false;
    }
    cairo_set_matrix(cr, &matrix);
    cairo_set_antialias(cr, state.antiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    return true;
}

void DrawDevice::end()
{
    cairo_restore(cr);
}

void DrawDevice::setColor(const CColor& color, float globalAlpha)
{
    cairo_set_source_rgba(cr, color.normRed(), color.normGreen(), color.normBlue(),
                          color.normAlpha() * globalAlpha);
}

void DrawDevice::finishShape(CDrawStyle style, const DrawDevicePaint& paint, float globalAlpha)
{
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
    {
        setColor(paint.fillColor, globalAlpha);
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked)
    {
        setColor(paint.frameColor, globalAlpha);
        cairo_set_line_width(cr, paint.lineWidth);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

void DrawDevice::drawRect(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                          const DrawDevicePaint& paint)
{
    if (!isFinite(rect) || !begin(state))
        return;
    CRect r(rect);
    r.normalize();
    if (style == kDrawStroked)
    {
        // the stroke stays inside the rectangle
        r.inset(paint.lineWidth / 2., paint.lineWidth / 2.);
    }
    cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
    finishShape(style, paint, state.globalAlpha);
    end();
}

void DrawDevice::drawEllipse(const DrawDeviceState& state, const CRect& rect, CDrawStyle style,
                             const DrawDevicePaint& paint)
{
    CRect r(rect);
    r.normalize();
    if (!isFinite(r) || r.getWidth() <= 0. || r.getHeight() <= 0. || !begin(state))
        return;
    if (style == kDrawStroked)
        r.inset(paint.lineWidth / 2., paint.lineWidth / 2.);
    if (r.getWidth() > 0. && r.getHeight() > 0.)
    {
        cairo_save(cr);
        const auto center = r.getCenter();
        cairo_translate(cr, center.x, center.y);
        cairo_scale(cr, r.getWidth() / 2., r.getHeight() / 2.);
        cairo_arc(cr, 0., 0., 1., 0., 2. * M_PI);
        cairo_restore(cr);
        finishShape(style, paint, state.globalAlpha);
    }
    end();
}

void DrawDevice::drawLine(const DrawDeviceState& state, const CPoint& start, const CPoint& end_,
                          const DrawDevicePaint& paint)
{
    if (!begin(state))
        return;
    cairo_move_to(cr, start.x, start.y);
    cairo_line_to(cr, end_.x, end_.y);
    setColor(paint.frameColor, state.globalAlpha);
    cairo_set_line_width(cr, paint.lineWidth);
    cairo_stroke(cr);
    end();
}

void DrawDevice::drawBitmap(const DrawDeviceState& state, IPlatformBitmap& bitmap,
                            const CRect& sourceRect, const CRect& destRect, float alpha)
{
    auto cairoBitmap = dynamic_cast<Bitmap*>(&bitmap);
    if (!cairoBitmap || !isFinite(destRect) || !isFinite(sourceRect))
        return;
    CRect source(sourceRect);
    source.normalize();
    CRect dest(destRect);
    dest.normalize();
    if (source.isEmpty() || dest.isEmpty())
        return;
    // Bitmap pixel p lands on dest.topLeft + (p - source.topLeft) * scale;
    // only the part of the source inside the image is drawn.
    const CPoint scale(dest.getWidth() / source.getWidth(), dest.getHeight() / source.getHeight());
    const auto toDest = [&](const CRect& r)
    {
        return CRect(dest.left + (r.left - source.left) * scale.x,
                     dest.top + (r.top - source.top) * scale.y,
                     dest.left + (r.right - source.left) * scale.x,
                     dest.top + (r.bottom - source.top) * scale.y);
    };
    CRect inside(source);
    inside.bound(CRect(CPoint(0., 0.), bitmap.getSize()));
    if (inside.isEmpty() || !begin(state))
        return;
    // The whole pixels of that part as a surface of their own, padded at the
    // edges, so a scaled frame of a filmstrip never blends in its neighbours.
    const CRect pixels(std::floor(inside.left), std::floor(inside.top), std::ceil(inside.right),
                       std::ceil(inside.bottom));
    auto part = cairo_surface_create_for_rectangle(
        cairoBitmap->getSurface(), pixels.left, pixels.top, pixels.getWidth(), pixels.getHeight());
    const CRect visible = toDest(inside);
    cairo_rectangle(cr, visible.left, visible.top, visible.getWidth(), visible.getHeight());
    cairo_clip(cr);
    const CRect partDest = toDest(pixels);
    cairo_translate(cr, partDest.left, partDest.top);
    cairo_scale(cr, scale.x, scale.y);
    cairo_set_source_surface(cr, part, 0., 0.);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, static_cast<double>(alpha) * state.globalAlpha);
    cairo_surface_destroy(part);
    end();
}

void DrawDevice::clearRect(const DrawDeviceState& state, const CRect& rect)
{
    if (!isFinite(rect) || !begin(state))
        return;
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_fill(cr);
    end();
}

void DrawDevice::selectFont(const CFontDesc& font)
{
    cairo_set_font_face(cr, fontFaceFor(font));
    cairo_set_font_size(cr, font.getSize() > 0. ? font.getSize() : 12.);
}

void DrawDevice::drawString(const DrawDeviceState& state, const UTF8String& text,
                            const CPoint& origin, const CFontDesc& font, const CColor& color)
{
    if (text.empty() || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !begin(state))
        return;
    selectFont(font);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, state.antiAliasing ? CAIRO_ANTIALIAS_GRAY
                                                                 : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    setColor(color, state.globalAlpha);
    cairo_move_to(cr, origin.x, origin.y);
    cairo_show_text(cr, text.data());
    end();
}

CCoord DrawDevice::getStringWidth(const UTF8String& text, const CFontDesc& font)
{
    if (text.empty())
        return 0.;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    selectFont(font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.data(), &extents);
    cairo_restore(cr);
    return extents.x_advance;
}

DrawDeviceFontMetrics DrawDevice::getFontMetrics(const CFontDesc& font)
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    selectFont(font);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    cairo_restore(cr);
    return {extents.ascent, extents.descent};
}

} // namespace Cairo
} // namespace VSTGUI
