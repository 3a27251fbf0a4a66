/*
 * Paints the knob's filmstrip. paintKnobStrip walks the steps and gives each one its own square
 * cell. It clips to that cell and moves the origin to the cell's centre, then paintKnob layers the
 * shadow, skirt, cap and pointer, each over the last. Only the knurl ridges and the pointer take
 * the step's angle. The shadow, the skirt's shading and rim and the cap's spun highlight are the
 * same in every frame, so the lighting holds still while the knob turns.
 */
#include "knobpainter.h"

#include "palette.h"
#include "panellayout.h"

#include <cmath>

namespace Karsel
{
namespace Artwork
{
namespace
{

namespace L = PanelLayout;

constexpr double kCapRadius = L::kKnobCapRadius;
constexpr double kKnurlDepth = L::kKnobKnurlDepth;
// One ridge every 360 / 54, about 6.67 degrees.
constexpr int kKnurlRidges = 54;

double radians(double degrees)
{
    return degrees * kPi / 180.;
}

// Light comes from above and a little to the left; nothing that shows it
// turns with the knob.
void paintShadow(cairo_t* cr)
{
    const double r = L::kKnobBodyRadius;
    // The disc reaches 8 past the body and sits 3.5 lower. The gradient is solid up to r − 8 and
    // clear at r + 8, so once the skirt covers the middle only a soft rim shows, heaviest below
    // the knob.
    cairo_arc(cr, 0., 3.5, r + 8., 0., 2. * kPi);
    setSource(cr, radialGradient(0., 3.5, r - 8., 0., 3.5, r + 8.,
                                 {{0., rgb(0x000000, 0.65)}, {1., rgb(0x000000, 0.)}}));
    cairo_fill(cr);
}

void paintSkirt(cairo_t* cr, double pointerDegrees)
{
    const double r = L::kKnobBodyRadius;
    cairo_arc(cr, 0., 0., r, 0., 2. * kPi);
    setColour(cr, rgb(Palette::kKnobBody));
    cairo_fill(cr);

    // knurled edge, turning with the knob
    cairo_set_line_width(cr, 1.1);
    for (int i = 0; i < kKnurlRidges; ++i)
    {
        // Angles run clockwise from straight up: (sin a, −cos a) with a = 0 points at the cell's
        // top, because cairo's y grows downward. Adding pointerDegrees turns the whole ring with
        // the pointer.
        const double a = radians(pointerDegrees + 360. * i / kKnurlRidges);
        const double s = std::sin(a);
        const double c = -std::cos(a);
        cairo_move_to(cr, s * (r - kKnurlDepth), c * (r - kKnurlDepth));
        cairo_line_to(cr, s * (r - 0.6), c * (r - 0.6));
        // ridges facing the light catch it
        const double facing = 0.5 + 0.5 * std::cos(a + radians(35.));
        // cos(a + 35°) peaks for a ridge 35 degrees left of the top, where facing = 1 and alpha is
        // 0.21. On the opposite side facing = 0 and alpha drops to 0.05, wherever the pointer is.
        setColour(cr, rgb(0xffffff, 0.05 + 0.16 * facing));
        cairo_stroke(cr);
    }

    // body shading
    cairo_arc(cr, 0., 0., r, 0., 2. * kPi);
    // The gradient is fixed in cell coordinates, lighter at top left and darker at bottom right,
    // so it does not turn with the knob.
    setSource(cr, linearGradient(-r * 0.6, -r, r * 0.6, r,
                                 {{0., rgb(0xffffff, 0.12)},
                                  {0.55, rgb(0x000000, 0.05)},
                                  {1., rgb(0x000000, 0.45)}}));
    cairo_fill(cr);

    // outer rim
    cairo_arc(cr, 0., 0., r - 0.5, 0., 2. * kPi);
    setSource(
        cr, linearGradient(
                0., -r, 0., r,
                {{0., rgb(0xffffff, 0.35)}, {0.5, rgb(0xffffff, 0.04)}, {1., rgb(0x000000, 0.5)}}));
    cairo_set_line_width(cr, 1.);
    cairo_stroke(cr);

    // the flat top between knurl and cap
    const double top = r - kKnurlDepth;
    cairo_arc(cr, 0., 0., top, 0., 2. * kPi);
    setSource(cr, linearGradient(0., -top, 0., top, {{0., rgb(0x34363a)}, {1., rgb(0x131416)}}));
    // fill_preserve keeps the circle as the current path so the same outline is stroked next.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.8);
    setColour(cr, rgb(0x000000, 0.6));
    cairo_stroke(cr);
}

// Spun aluminium: the bright arcs of a turned finish lie along the light,
// so they stay put while the knob turns.
void paintCap(cairo_t* cr)
{
    const double r = kCapRadius;
    // the cap's edge casts onto the top face
    cairo_arc(cr, 0., 1.5, r + 1., 0., 2. * kPi);
    setColour(cr, rgb(0x000000, 0.5));
    cairo_fill(cr);

    // an angular gradient as a mesh of thin sectors, seamless where they meet
    constexpr int kSectors = 90;
    // Gives a grey between about 0.37 and 0.83 for a cairo angle a. The cos(2·…) term makes two
    // opposite bright lobes, brightest at −40 and 140 degrees, and the six-fold term adds a slight
    // ripple.
    const auto level = [](double a)
    { return 0.60 + 0.20 * std::cos(2. * (a - radians(-40.))) + 0.03 * std::cos(6. * a); };
    PatternPtr spun(cairo_pattern_create_mesh());
    // Handle length 4/3·tan(θ/4)·r for a Bézier arc of θ = 2π / kSectors. Here θ/4 is π / 180, so
    // each sector's rim closely follows its 4 degree arc.
    const double handle = 4. / 3. * std::tan(kPi / kSectors / 2.) * r;
    for (int i = 0; i < kSectors; ++i)
    {
        const double a0 = 2. * kPi * i / kSectors;
        const double a1 = 2. * kPi * (i + 1) / kSectors;
        const double l0 = level(a0);
        const double l1 = level(a1);
        // Each sector is a four-sided patch: centre, rim at a0, curved rim to a1, back to the
        // centre, then a zero-length fourth side that also puts corner 3 on the centre.
        cairo_mesh_pattern_begin_patch(spun.get());
        cairo_mesh_pattern_move_to(spun.get(), 0., 0.);
        cairo_mesh_pattern_line_to(spun.get(), r * std::cos(a0), r * std::sin(a0));
        cairo_mesh_pattern_curve_to(
            spun.get(), r * std::cos(a0) - handle * std::sin(a0),
            r * std::sin(a0) + handle * std::cos(a0), r * std::cos(a1) + handle * std::sin(a1),
            r * std::sin(a1) - handle * std::cos(a1), r * std::cos(a1), r * std::sin(a1));
        cairo_mesh_pattern_line_to(spun.get(), 0., 0.);
        cairo_mesh_pattern_line_to(spun.get(), 0., 0.);
        // Corners 0 and 1 take the level at a0, and corners 2 and 3 take it at a1. Colour
        // therefore varies only with angle, and neighbouring sectors agree along their shared
        // edge.
        cairo_mesh_pattern_set_corner_color_rgb(spun.get(), 0, l0, l0, l0);
        cairo_mesh_pattern_set_corner_color_rgb(spun.get(), 1, l0, l0, l0);
        cairo_mesh_pattern_set_corner_color_rgb(spun.get(), 2, l1, l1, l1);
        cairo_mesh_pattern_set_corner_color_rgb(spun.get(), 3, l1, l1, l1);
        cairo_mesh_pattern_end_patch(spun.get());
    }
    cairo_arc(cr, 0., 0., r, 0., 2. * kPi);
    setSource(cr, spun);
    cairo_fill(cr);
    // fine turning rings
    cairo_set_line_width(cr, 0.5);
    // Rings are drawn every 2.1 units while still inside the cap's radius, alternating faint white
    // and black.
    for (int ring = 1; ring * 2.1 < r; ++ring)
    {
        cairo_arc(cr, 0., 0., ring * 2.1, 0., 2. * kPi);
        setColour(cr, rgb(ring % 2 ? 0xffffff : 0x000000, 0.025));
        cairo_stroke(cr);
    }
    // chamfer
    cairo_arc(cr, 0., 0., r - 0.6, 0., 2. * kPi);
    setSource(
        cr, linearGradient(
                0., -r, 0., r,
                {{0., rgb(0xffffff, 0.85)}, {0.5, rgb(0x808080, 0.3)}, {1., rgb(0x000000, 0.55)}}));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void paintPointer(cairo_t* cr, double pointerDegrees)
{
    // Restores the transform and line cap on return, so the rotation does not reach later
    // painting.
    SavedState saved(cr);
    cairo_rotate(cr, radians(pointerDegrees));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    // an engraved line across the cap
    cairo_set_line_width(cr, 3.2);
    // After the rotation, negative y is the pointer's direction. The groove runs from 7 units out
    // to 4 short of the cap's edge.
    cairo_move_to(cr, 0., -7.);
    cairo_line_to(cr, 0., -kCapRadius + 4.);
    setColour(cr, rgb(0x111214));
    cairo_stroke(cr);

    // and a painted mark on the skirt's top
    cairo_set_line_width(cr, 2.6);
    cairo_move_to(cr, 0., -L::kKnobMarkInner);
    cairo_line_to(cr, 0., -L::kKnobMarkOuter);
    setColour(cr, rgb(Palette::kPointer));
    cairo_stroke(cr);
}

void paintKnob(cairo_t* cr, double pointerDegrees)
{
    paintShadow(cr);
    paintSkirt(cr, pointerDegrees);
    paintCap(cr);
    paintPointer(cr, pointerDegrees);
}

} // namespace

void paintKnobStrip(const Canvas& canvas)
{
    cairo_t* cr = canvas.context();
    const double size = L::kKnobFrameSize;
    for (int32_t step = 0; step < L::kKnobSteps; ++step)
    {
        SavedState saved(cr);
        // The clip keeps the spreading shadow out of neighbouring frames. SavedState drops the
        // clip and the translation before the next step.
        cairo_rectangle(cr, 0., step * size, size, size);
        cairo_clip(cr);
        cairo_translate(cr, size / 2., step * size + size / 2.);
        paintKnob(cr, L::knobStepDegrees(step));
    }
}

} // namespace Artwork
} // namespace Karsel
