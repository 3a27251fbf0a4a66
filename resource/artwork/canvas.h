// Small cairo helpers for the artwork generator: an image canvas drawn in
// zoom-1.0 coordinates at any pixel scale, the DejaVu faces loaded from
// their files, and text set with letter spacing.
#pragma once

#include <cairo.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace Karsel
{
namespace Artwork
{

inline constexpr double kPi = 3.14159265358979323846;

struct Colour
{
    double red;
    double green;
    double blue;
    double alpha = 1.;

    Colour withAlpha(double a) const { return {red, green, blue, a}; }
};

// A colour from 0xRRGGBB.
Colour rgb(unsigned value, double alpha = 1.);

void setColour(cairo_t* cr, const Colour& colour);

struct PatternDeleter
{
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

struct ColourStop
{
    double offset;
    Colour colour;
};
using ColourStops = std::initializer_list<ColourStop>;

// Gradients from (x0, y0) to (x1, y1), and between two circles.
PatternPtr linearGradient(double x0, double y0, double x1, double y1, ColourStops stops);
PatternPtr radialGradient(double x0, double y0, double r0, double x1, double y1, double r1,
                          ColourStops stops);

void setSource(cairo_t* cr, const PatternPtr& pattern);

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter
{
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// An ARGB image of width x height layout units at `scale` pixels per unit;
// its context draws in layout units.
class Canvas
{
public:
    Canvas(double width, double height, double scale);

    cairo_t* context() const { return cr.get(); }
    cairo_surface_t* surface() const { return image.get(); }
    double scale() const { return pixelScale; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Throws std::runtime_error when the file cannot be written.
    void writePng(const std::string& path) const;

private:
    double pixelScale;
    SurfacePtr image;
    ContextPtr cr;
};

// Saves the context's state for one scope.
class SavedState
{
public:
    explicit SavedState(cairo_t* cr) : cr(cr) { cairo_save(cr); }
    ~SavedState() { cairo_restore(cr); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    cairo_t* cr;
};

// The faces of fonts-dejavu-core, loaded from their files so no other font
// can stand in for them. Throws std::runtime_error when a file is missing.
class Fonts
{
public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    cairo_font_face_t* sans() const { return regular; }
    cairo_font_face_t* sansBold() const { return bold; }

private:
    struct Library;
    std::unique_ptr<Library> library;
    cairo_font_face_t* regular{nullptr};
    cairo_font_face_t* bold{nullptr};
};

enum class Align
{
    left,
    centre,
    right
};

struct TextStyle
{
    cairo_font_face_t* face;
    double size;
    double tracking = 0.; // extra advance after every character
};

// The advance width of the text set in the style.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style);

// Sets the text on the baseline, anchored at x by `align`, filled with the
// current source.
void showText(cairo_t* cr, const std::string& text, double x, double baseline,
              const TextStyle& style, Align align);

// A rounded rectangle path.
void roundedRectangle(cairo_t* cr, double left, double top, double width, double height,
                      double radius);

} // namespace Artwork
} // namespace Karsel
