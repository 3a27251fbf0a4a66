/*
 * Implements the cairo drawing helpers: colours, gradients, an image canvas, the DejaVu fonts and
 * tracked text. A Canvas owns an ARGB surface sized in whole pixels and a context scaled so
 * callers draw in layout units; writePng flushes and saves the surface. Fonts opens FreeType faces
 * through a private Library, which keeps them open while the cairo font faces built on them are in
 * use. Text goes through layOut, which turns a string into glyphs at the style's face and size,
 * spreads them by the tracking and measures the run. textWidth reports that width, and showText
 * shifts the glyphs by alignment and baseline before drawing them.
 */
#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>
#include <vector>

namespace Karsel
{
namespace Artwork
{

Colour rgb(unsigned value, double alpha)
{
    // Each byte of 0xRRGGBB is scaled to 0 to 1; example: 0x336699 gives red 0.2, green 0.4 and
    // blue 0.6.
    return {((value >> 16) & 0xff) / 255., ((value >> 8) & 0xff) / 255., (value & 0xff) / 255.,
            alpha};
}

void setColour(cairo_t* cr, const Colour& colour)
{
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
}

namespace
{

PatternPtr withStops(cairo_pattern_t* pattern, ColourStops stops)
{
    // Stops are added in the order given; the returned pointer takes over the pattern and destroys
    // it.
    for (const ColourStop& stop : stops)
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.colour.red, stop.colour.green,
                                          stop.colour.blue, stop.colour.alpha);
    return PatternPtr(pattern);
}

} // namespace

PatternPtr linearGradient(double x0, double y0, double x1, double y1, ColourStops stops)
{
    return withStops(cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

PatternPtr radialGradient(double x0, double y0, double r0, double x1, double y1, double r1,
                          ColourStops stops)
{
    return withStops(cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1), stops);
}

void setSource(cairo_t* cr, const PatternPtr& pattern)
{
    cairo_set_source(cr, pattern.get());
}

Canvas::Canvas(double width, double height, double scale)
    : pixelScale(scale),
      image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                       static_cast<int>(std::lround(width * scale)),
                                       static_cast<int>(std::lround(height * scale))))
{
    // cairo reports a failed surface through its status rather than a null pointer, so the status
    // is checked before any drawing.
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make an image surface");
    // The context is made in the body, once image exists; members are destroyed in reverse
    // declaration order, so cr is destroyed before image.
    cr.reset(cairo_create(image.get()));
    // From here on, one layout unit drawn covers scale pixels.
    cairo_scale(cr.get(), scale, scale);
}

int Canvas::pixelWidth() const
{
    return cairo_image_surface_get_width(image.get());
}

int Canvas::pixelHeight() const
{
    return cairo_image_surface_get_height(image.get());
}

void Canvas::writePng(const std::string& path) const
{
    // Flushes pending drawing into the surface before its pixels are written.
    cairo_surface_flush(image.get());
    if (cairo_surface_write_to_png(image.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

// ---------------------------------------------------------------------------

namespace
{

const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";

} // namespace

struct Fonts::Library
{
    FT_Library freetype{nullptr};
    // Faces stay open until the Library is destroyed, because the cairo faces made from them refer
    // to them.
    std::vector<FT_Face> faces;

    Library()
    {
        if (FT_Init_FreeType(&freetype) != 0)
            throw std::runtime_error("cannot start FreeType");
    }

    ~Library()
    {
        for (FT_Face face : faces)
            FT_Done_Face(face);
        FT_Done_FreeType(freetype);
    }

    cairo_font_face_t* load(const std::string& fileName)
    {
        const std::string path = kFontFolder + fileName;
        FT_Face face = nullptr;
        // Only face index 0 of the file is opened.
        if (FT_New_Face(freetype, path.c_str(), 0, &face) != 0)
            throw std::runtime_error("cannot load " + path + " (package fonts-dejavu-core)");
        // The face is recorded before its cairo face is made, so the destructor still closes it if
        // the next step throws.
        faces.push_back(face);
        cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cairo cannot use " + path);
        return cairoFace;
    }
};

// library is built in the initialiser list, before either load uses it.
Fonts::Fonts() : library(std::make_unique<Library>())
{
    regular = library->load("DejaVuSans.ttf");
    bold = library->load("DejaVuSans-Bold.ttf");
}

Fonts::~Fonts()
{
    // The destructor body runs before members are destroyed, so the cairo faces and cached fonts
    // are released while library still holds the FreeType faces.
    cairo_font_face_destroy(regular);
    cairo_font_face_destroy(bold);
    // cairo may still cache scaled fonts on the FreeType faces; let it drop
    // them before the faces go.
    cairo_debug_reset_static_data();
}

// ---------------------------------------------------------------------------

namespace
{

struct GlyphRun
{
    std::vector<cairo_glyph_t> glyphs;
    double width{0.};
};

GlyphRun layOut(cairo_t* cr, const std::string& text, const TextStyle& style)
{
    // Face and size are set on the context itself, so they remain set after the call.
    cairo_set_font_face(cr, style.face);
    cairo_set_font_size(cr, style.size);
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    GlyphRun run;
    // Glyphs are placed relative to 0, 0; showText moves them into position later.
    if (cairo_scaled_font_text_to_glyphs(font, 0., 0., text.c_str(), static_cast<int>(text.size()),
                                         &glyphs, &count, nullptr, nullptr,
                                         nullptr) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot set the text " + text);
    run.glyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    for (int i = 0; i < count; ++i)
        run.glyphs[static_cast<size_t>(i)].x += i * style.tracking;
    if (count > 0)
    {
        cairo_text_extents_t last;
        cairo_glyph_extents(cr, &run.glyphs.back(), 1, &last);
        // The width runs from the origin to the end of the last glyph's advance, including the
        // tracking shift given to that glyph; it stays 0 for empty text.
        run.width = run.glyphs.back().x + last.x_advance;
    }
    return run;
}

} // namespace

double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style)
{
    return layOut(cr, text, style).width;
}

void showText(cairo_t* cr, const std::string& text, double x, double baseline,
              const TextStyle& style, Align align)
{
    GlyphRun run = layOut(cr, text, style);
    double left = x;
    // Example: a run 40 wide anchored at x 100 starts at 80 when centred and at 60 when right
    // aligned.
    if (align == Align::centre)
        left -= run.width / 2.;
    else if (align == Align::right)
        left -= run.width;
    for (cairo_glyph_t& glyph : run.glyphs)
    {
        glyph.x += left;
        // Glyph y starts at 0, so adding the baseline puts every glyph on it.
        glyph.y += baseline;
    }
    cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
}

void roundedRectangle(cairo_t* cr, double left, double top, double width, double height,
                      double radius)
{
    // The radius is capped at half the shorter side; example: a 10 by 30 rectangle with radius 8
    // uses 5.
    const double r = std::min(radius, std::min(width, height) / 2.);
    const double right = left + width;
    const double bottom = top + height;
    // Starting a new sub-path avoids a line from any current point to the first arc.
    cairo_new_sub_path(cr);
    // The corners go clockwise on screen, starting at the top right; each arc ends where the next
    // edge begins, so the straight edges are drawn by cairo as lines between arcs.
    cairo_arc(cr, right - r, top + r, r, -kPi / 2., 0.);
    cairo_arc(cr, right - r, bottom - r, r, 0., kPi / 2.);
    cairo_arc(cr, left + r, bottom - r, r, kPi / 2., kPi);
    cairo_arc(cr, left + r, top + r, r, kPi, 3. * kPi / 2.);
    cairo_close_path(cr);
}

} // namespace Artwork
} // namespace Karsel
