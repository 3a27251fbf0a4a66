/*
 * Paints the compressor's panel background onto one canvas. paintPanel builds the text styles once
 * and lays down the plate: base gradient, brushed grain, sheen and bevels. It then draws each
 * section over it in turn: header, corner screws, the two level-meter scales, the two gain dials,
 * the display windows, the gain-reduction scale, the mode buttons and the detector readout.
 * Positions come mostly from PanelLayout. All painting goes through the canvas's single cairo
 * context, so state a helper sets, such as font, line width or line cap, carries into later
 * helpers unless it is reset or saved.
 */
#include "panelpainter.h"

#include "palette.h"
#include "panellayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Karsel
{
namespace Artwork
{
namespace
{

namespace L = PanelLayout;

// A small fixed generator: the same grain on every build and platform.
class Grain
{
public:
    explicit Grain(uint32_t seed) : state(seed) {}

    // Uniform in -1..1.
    double next()
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, 0 to 2^24 − 1, divided by 2^23 give 0 up to just under 2.
        // Subtracting 1 gives −1 up to just under 1, and a shifted value of 2^23 maps to exactly
        // 0.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.;
    }

private:
    uint32_t state;
};

// ---------------------------------------------------------------------------
// Faceplate

// Horizontal brushing at the canvas's own pixel resolution: streaks of
// horizontally smeared noise over a slight per-line shade.
void paintBrushing(const Canvas& canvas)
{
    const int width = canvas.pixelWidth();
    const int height = canvas.pixelHeight();
    // A scratch surface of the canvas's pixel size, filled by hand below and then painted on
    // without scaling.
    SurfacePtr grain(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo requires a flush before direct access to the pixel data and mark_dirty after writing
    // it, as done after the loop.
    cairo_surface_flush(grain.get());
    unsigned char* pixels = cairo_image_surface_get_data(grain.get());
    const int stride = cairo_image_surface_get_stride(grain.get());
    // Each pixel's streak sums 48 × scale samples, 48 at 1x and 96 at 2x, so the streaks keep
    // their length in layout units.
    const int smear = static_cast<int>(48 * canvas.scale());

    Grain random(0x5eed1234u);
    // width + smear samples let the window slide across every pixel of the row without reading
    // past the vector.
    std::vector<double> noise(static_cast<size_t>(width + smear));
    for (int y = 0; y < height; ++y)
    {
        // One shade per row gives each line its own slight brightness. The row's noise is then
        // drawn fresh.
        const double lineShade = random.next() * 0.55;
        for (double& n : noise)
            n = random.next();
        // Primes the running sum with samples 0 to smear − 1.
        double sum = 0.;
        for (int x = 0; x < smear; ++x)
            sum += noise[static_cast<size_t>(x)];
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
        for (int x = 0; x < width; ++x)
        {
            // Slides the window by one, so the sum covers samples x + 1 to x + smear. The largest
            // index read, width − 1 + smear, is the vector's last.
            sum += noise[static_cast<size_t>(x + smear)] - noise[static_cast<size_t>(x)];
            // A sum of smear independent samples spreads about √smear times as wide as one sample.
            // Dividing by √smear keeps the grain's strength independent of the smear length.
            const double streak = sum / std::sqrt(static_cast<double>(smear));
            const double v = std::clamp(lineShade + 0.6 * streak, -1.5, 1.5);
            // light streaks in white, dark ones in black, premultiplied
            const double alpha = v > 0. ? v * 0.045 : -v * 0.07;
            const auto a = static_cast<uint32_t>(std::lround(alpha * 255.));
            // Premultiplied white has each colour channel equal to alpha, and black has them at
            // zero.
            const uint32_t c = v > 0. ? a : 0u;
            row[x] = (a << 24) | (c << 16) | (c << 8) | c;
        }
    }
    cairo_surface_mark_dirty(grain.get());

    cairo_t* cr = canvas.context();
    SavedState saved(cr);
    // The identity matrix puts one surface pixel on one device pixel, whatever transform the
    // context carries. SavedState brings the transform back afterwards.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, grain.get(), 0., 0.);
    cairo_paint(cr);
}

void paintPlate(const Canvas& canvas)
{
    cairo_t* cr = canvas.context();
    setSource(cr,
              linearGradient(0., 0., 0., L::kPanelHeight,
                             {{0., rgb(Palette::kPlateTop)}, {1., rgb(Palette::kPlateBottom)}}));
    cairo_paint(cr);

    // Brushing goes over the base gradient and under the sheen and bevels.
    paintBrushing(canvas);

    // A soft sheen across the upper half, as from a light above the rack.
    setSource(
        cr, linearGradient(
                0., 0., L::kPanelWidth * 0.3, L::kPanelHeight,
                {{0., rgb(0xffffff, 0.06)}, {0.5, rgb(0xffffff, 0.0)}, {1., rgb(0x000000, 0.10)}}));
    cairo_paint(cr);

    // Bevelled edges of the plate.
    cairo_set_line_width(cr, 1.);
    setColour(cr, rgb(0xffffff, 0.16));
    // Lines at 0.5 cover a single pixel row or column at 1x instead of straddling two. The left
    // and top edges are lit and the right and bottom edges are dark.
    cairo_move_to(cr, 0.5, L::kPanelHeight);
    cairo_line_to(cr, 0.5, 0.5);
    cairo_line_to(cr, L::kPanelWidth, 0.5);
    cairo_stroke(cr);
    setColour(cr, rgb(0x000000, 0.55));
    cairo_move_to(cr, L::kPanelWidth - 0.5, 0.);
    cairo_line_to(cr, L::kPanelWidth - 0.5, L::kPanelHeight - 0.5);
    cairo_line_to(cr, 0., L::kPanelHeight - 0.5);
    cairo_stroke(cr);
}

// A horizontal machined groove: a dark line with a light one under it.
void paintGroove(cairo_t* cr, double left, double right, double y)
{
    cairo_set_line_width(cr, 1.);
    setColour(cr, rgb(0x000000, 0.55));
    // The dark line sits just above y and the light one just below, so the groove reads as cut
    // into the plate.
    cairo_move_to(cr, left, y - 0.5);
    cairo_line_to(cr, right, y - 0.5);
    cairo_stroke(cr);
    setColour(cr, rgb(0xffffff, 0.10));
    cairo_move_to(cr, left, y + 0.5);
    cairo_line_to(cr, right, y + 0.5);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------------------
// Text

// Printed legend with a faint shadow that lifts it off the anodising.
void paintLegend(cairo_t* cr, const std::string& text, double x, double baseline,
                 const TextStyle& style, Align align, const Colour& colour)
{
    // The shadow is the same text one unit lower, drawn first so the legend covers all but its
    // lower edge.
    setColour(cr, rgb(0x000000, 0.45));
    showText(cr, text, x, baseline + 1., style, align);
    setColour(cr, colour);
    showText(cr, text, x, baseline, style, align);
}

cairo_text_extents_t digitExtents(cairo_t* cr, const TextStyle& style)
{
    // Leaves this face and size set on the context after the call.
    cairo_set_font_face(cr, style.face);
    cairo_set_font_size(cr, style.size);
    cairo_text_extents_t extents;
    // The extents of "0" serve as the height and vertical placement of numbers in this style.
    cairo_text_extents(cr, "0", &extents);
    return extents;
}

double digitHeight(cairo_t* cr, const TextStyle& style)
{
    return digitExtents(cr, style).height;
}

// The baseline that centres digits vertically on y.
double digitBaseline(cairo_t* cr, const TextStyle& style, double y)
{
    const cairo_text_extents_t extents = digitExtents(cr, style);
    // y_bearing is the offset from the baseline to the ink's top, negative above the baseline, so
    // the ink's middle is at y_bearing + height/2. For example, y_bearing −10 and height 10 put
    // the middle 5 above the baseline, so the baseline goes to y + 5.
    return y - (extents.y_bearing + extents.height / 2.);
}

std::string minusSign()
{
    return "\xe2\x88\x92"; // U+2212, the typographic minus
}

std::string signedNumber(int value)
{
    // For example, 6 gives "+6", −12 gives the typographic minus followed by "12", and 0 carries
    // no sign.
    if (value > 0)
        return "+" + std::to_string(value);
    if (value < 0)
        return minusSign() + std::to_string(-value);
    return "0";
}

struct Styles
{
    TextStyle caption;
    TextStyle scale;
    TextStyle button;
    TextStyle hint;
    TextStyle logo;
    TextStyle product;
};

Styles makeStyles(const Fonts& fonts)
{
    // This is aggregate initialisation by position, so the six entries must stay in the order of
    // Styles' fields, from caption to product.
    return {
        {fonts.sansBold(), L::kCaptionSize, 1.6},
        {fonts.sans(), L::kScaleSize, 0.},
        {fonts.sansBold(), L::kCaptionSize - 2., 0.6},
        {fonts.sans(), L::kHintSize, 0.3},
        {fonts.sansBold(), 30., 9.},
        {fonts.sans(), 16., 1.},
    };
}

void paintCaption(cairo_t* cr, const Styles& styles, const std::string& text, double centreX)
{
    paintLegend(cr, text, centreX, L::kCaptionBaseline, styles.caption, Align::centre,
                rgb(Palette::kLegend));
}

// ---------------------------------------------------------------------------
// Recessed windows and hardware

// A dark window sunk into the plate: shadow along its top, a lit lower lip.
void paintWell(cairo_t* cr, const L::Rect& r, double radius)
{
    // There are three layers: a light shape one unit larger on every side, then a dark shape one
    // unit shorter at the bottom so only a one-unit light lip shows below it, then the well
    // itself.
    roundedRectangle(cr, r.left - 1., r.top - 1., r.width() + 2., r.height() + 2., radius + 1.);
    setColour(cr, rgb(0xffffff, 0.13));
    cairo_fill(cr);
    roundedRectangle(cr, r.left - 1., r.top - 1., r.width() + 2., r.height() + 1., radius + 1.);
    setColour(cr, rgb(0x000000, 0.7));
    cairo_fill(cr);
    roundedRectangle(cr, r.left, r.top, r.width(), r.height(), radius);
    setColour(cr, rgb(Palette::kWell));
    // fill_preserve keeps the well's rounded outline as the path, so the top shadow, fading out
    // over 6 units, fills the same shape.
    cairo_fill_preserve(cr);
    setSource(cr, linearGradient(0., r.top, 0., r.top + 6.,
                                 {{0., rgb(0x000000, 0.8)}, {1., rgb(0x000000, 0.)}}));
    cairo_fill(cr);
}

// A display window with a faint glass reflection over its upper half.
void paintDisplayWindow(cairo_t* cr, const L::Rect& r)
{
    paintWell(cr, r, 4.);
    // The reflection covers the upper half inset by one unit and fades from the top to the
    // window's centre line.
    roundedRectangle(cr, r.left + 1., r.top + 1., r.width() - 2., r.height() / 2. - 1., 3.);
    setSource(cr, linearGradient(0., r.top, 0., r.centreY(),
                                 {{0., rgb(0xffffff, 0.07)}, {1., rgb(0xffffff, 0.015)}}));
    cairo_fill(cr);
}

void paintScrew(cairo_t* cr, double x, double y, double slotDegrees)
{
    const double r = L::kScrewRadius;
    // countersink shadow
    cairo_arc(cr, x + 0.4, y + 0.9, r + 1.2, 0., 2. * kPi);
    setColour(cr, rgb(0x000000, 0.55));
    cairo_fill(cr);
    cairo_arc(cr, x, y, r, 0., 2. * kPi);
    setSource(cr,
              radialGradient(x - r * 0.35, y - r * 0.45, r * 0.1, x, y, r,
                             {{0., rgb(0xe6e6e4)}, {0.55, rgb(0xa3a4a6)}, {1., rgb(0x5d5f63)}}));
    cairo_fill(cr);
    cairo_arc(cr, x, y, r - 0.5, 0., 2. * kPi);
    cairo_set_line_width(cr, 1.);
    setColour(cr, rgb(0x000000, 0.35));
    cairo_stroke(cr);

    // cross recess, each screw turned its own way
    SavedState saved(cr);
    // SavedState restores this translation and rotation on return.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, slotDegrees * kPi / 180.);
    for (int arm = 0; arm < 2; ++arm)
    {
        cairo_rectangle(cr, -r * 0.68, -0.9, r * 1.36, 1.8);
        setColour(cr, rgb(0x1a1b1d, 0.95));
        cairo_fill(cr);
        cairo_move_to(cr, -r * 0.68, 1.2);
        cairo_line_to(cr, r * 0.68, 1.2);
        cairo_set_line_width(cr, 0.6);
        setColour(cr, rgb(0xffffff, 0.35));
        cairo_stroke(cr);
        cairo_rotate(cr, kPi / 2.);
    }
}

void paintScrews(cairo_t* cr)
{
    const double in = L::kScrewInset;
    // Each corner gets its own fixed slot angle, so the four screws differ.
    paintScrew(cr, in, in, 17.);
    paintScrew(cr, L::kPanelWidth - in, in, 61.);
    paintScrew(cr, in, L::kPanelHeight - in, 38.);
    paintScrew(cr, L::kPanelWidth - in, L::kPanelHeight - in, 8.);
}

// ---------------------------------------------------------------------------
// Sections

void paintHeader(cairo_t* cr, const Styles& styles)
{
    cairo_rectangle(cr, 0., 0., L::kPanelWidth, L::kHeaderHeight);
    setSource(
        cr, linearGradient(0., 0., 0., L::kHeaderHeight,
                           {{0., rgb(Palette::kHeader, 0.55)}, {1., rgb(Palette::kHeader, 0.75)}}));
    cairo_fill(cr);
    paintGroove(cr, 0., L::kPanelWidth, L::kHeaderHeight);

    const double baseline = 40.;
    const double left = 44.;
    paintLegend(cr, "FENROW", left, baseline, styles.logo, Align::left, rgb(Palette::kLegend));
    // The width is measured in the logo style, so the amber rule below is exactly as wide as the
    // word.
    const double logoWidth = textWidth(cr, "FENROW", styles.logo);
    // an amber rule under the logo, the unit's one touch of colour at rest
    cairo_rectangle(cr, left, baseline + 6., logoWidth, 2.);
    setColour(cr, rgb(Palette::kAccent, 0.9));
    cairo_fill(cr);

    paintLegend(cr, "Fenrow Compressor", L::kPanelWidth - 44., baseline - 2., styles.product,
                Align::right, rgb(Palette::kLegendDim));
}

enum class Side
{
    left,
    right
};

// A pair of level meters with its dB scale on the outer side.
void paintLevelSection(cairo_t* cr, const Styles& styles, const L::Rect& meterL,
                       const L::Rect& meterR, Side scaleSide, const std::string& caption)
{
    // Spans from the left meter's left to the right meter's right, taking top and bottom from the
    // left meter, so both meters should share the same row.
    const L::Rect pair{meterL.left, meterL.top, meterR.right, meterL.bottom};
    // A negative inset grows the rectangle by kLevelBezel on each side.
    const L::Rect bezel = pair.inset(-L::kLevelBezel);
    paintCaption(cr, styles, caption, pair.centreX());
    paintWell(cr, bezel, 3.);

    // sign is −1 for a left scale, so ticks and labels step outward from the bezel. For example,
    // with bezel.left 100, kTickGap 3 and kTickLength 5: tickNear is 97, tickFar 92 and labelX 88,
    // and right-aligned labels end at 88.
    const double sign = scaleSide == Side::left ? -1. : 1.;
    const double tickNear =
        (scaleSide == Side::left ? bezel.left : bezel.right) + sign * L::kTickGap;
    const double tickFar = tickNear + sign * L::kTickLength;
    const double labelX = tickFar + sign * 4.;
    const Align align = scaleSide == Side::left ? Align::right : Align::left;

    cairo_set_line_width(cr, 1.);
    for (int32_t i = 0; i < L::kLevelMarkCount; ++i)
    {
        const double y = L::levelMarkY(i);
        const int db = static_cast<int>(std::lround(L::levelMarkDb(i)));
        // Multiples of 12 dB, such as 0 and −24, are bright and get a tick 1.5 longer. Others,
        // such as −6, are dim.
        const bool major = db % 12 == 0;
        setColour(cr, rgb(major ? Palette::kLegend : Palette::kLegendDim));
        cairo_move_to(cr, tickNear, y);
        cairo_line_to(cr, major ? tickFar + sign * 1.5 : tickFar, y);
        cairo_stroke(cr);
        paintLegend(cr, signedNumber(db), labelX, digitBaseline(cr, styles.scale, y), styles.scale,
                    align, rgb(major ? Palette::kLegend : Palette::kLegendDim));
    }

    // The channel letters sit under each meter. The unit sits under the number column, aligned
    // like the numbers.
    const double below = bezel.bottom + 18.;
    paintLegend(cr, "L", meterL.centreX(), below, styles.button, Align::centre,
                rgb(Palette::kLegend));
    paintLegend(cr, "R", meterR.centreX(), below, styles.button, Align::centre,
                rgb(Palette::kLegend));
    paintLegend(cr, "dB", labelX, below, styles.scale, align, rgb(Palette::kLegendDim));
}

L::Point onDial(L::Point centre, double degrees, double radius)
{
    const double a = degrees * kPi / 180.;
    // Angles run clockwise from straight up in y-down coordinates: 0 degrees gives (x, y − r) and
    // 90 degrees gives (x + r, y).
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

// The dial around a gain knob: a tick every 2 dB, numbers every 10 dB.
void paintKnobSection(cairo_t* cr, const Styles& styles, L::Point centre,
                      const std::string& caption)
{
    paintCaption(cr, styles, caption, centre.x);

    // the knob's seat, a shallow ring pressed into the plate
    cairo_arc(cr, centre.x, centre.y, L::kKnobBodyRadius + 3.5, 0., 2. * kPi);
    setColour(cr, rgb(0x000000, 0.28));
    cairo_fill(cr);
    cairo_arc(cr, centre.x, centre.y + 0.8, L::kKnobBodyRadius + 3.5, 0., kPi);
    cairo_set_line_width(cr, 1.);
    setColour(cr, rgb(0xffffff, 0.08));
    cairo_stroke(cr);

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Each dB value is drawn at the angle of knob step kKnobCentreStep + db, the same angle
    // paintKnobStrip gives that frame's pointer.
    for (int db = -30; db <= 30; db += L::kKnobMinorTickEveryDb)
    {
        const bool major = db % L::kKnobLabelEveryDb == 0;
        const double degrees = L::knobStepDegrees(db + L::kKnobCentreStep);
        const L::Point inner = onDial(centre, degrees, L::kKnobScaleInner);
        const L::Point outer =
            onDial(centre, degrees, major ? L::kKnobScaleOuter : L::kKnobScaleOuter - 2.5);
        cairo_set_line_width(cr, major ? 2. : 1.2);
        setColour(cr, rgb(major ? Palette::kLegend : Palette::kLegendDim));
        cairo_move_to(cr, inner.x, inner.y);
        cairo_line_to(cr, outer.x, outer.y);
        cairo_stroke(cr);
        if (major)
        {
            // the number's box keeps the same gap from the tick all round
            const std::string label = signedNumber(db);
            const double a = degrees * kPi / 180.;
            // Adds half the label's width times |sin a| and half its digit height times |cos a|,
            // the box's reach along the radius. At 90 degrees that is width/2 and at 0 degrees
            // height/2, so the box's near edge stays kKnobLabelGap past the tick.
            const double radius = L::kKnobScaleOuter + L::kKnobLabelGap +
                                  textWidth(cr, label, styles.scale) / 2. * std::abs(std::sin(a)) +
                                  digitHeight(cr, styles.scale) / 2. * std::abs(std::cos(a));
            const L::Point at = onDial(centre, degrees, radius);
            // Only the 0 dB label is bright.
            paintLegend(cr, label, at.x, digitBaseline(cr, styles.scale, at.y), styles.scale,
                        Align::centre, rgb(db == 0 ? Palette::kLegend : Palette::kLegendDim));
        }
    }
    // Resets the round cap set above, since the shared context would otherwise keep it for later
    // strokes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void paintReductionSection(cairo_t* cr, const Styles& styles)
{
    const L::Rect& bar = L::kReductionMeter;
    const L::Rect bezel = bar.inset(-L::kReductionBezel);
    paintCaption(cr, styles, "GAIN REDUCTION", bar.centreX());
    paintWell(cr, bezel, 3.);

    // Ticks end kTickGap above the bezel and labels sit 4 above the ticks. Labels that are
    // multiples of 4 dB are bright.
    const double tickBottom = bezel.top - L::kTickGap;
    const double tickTop = tickBottom - L::kTickLength;
    cairo_set_line_width(cr, 1.);
    for (int32_t k = 0; k < L::kReductionMarkCount; ++k)
    {
        const double x = L::reductionMarkX(k);
        setColour(cr, rgb(Palette::kLegendDim));
        cairo_move_to(cr, x, tickTop);
        cairo_line_to(cr, x, tickBottom);
        cairo_stroke(cr);
        const int db = static_cast<int>(std::lround(L::reductionMarkDb(k)));
        paintLegend(cr, std::to_string(db), x, tickTop - 4., styles.scale, Align::centre,
                    rgb(db % 4 == 0 ? Palette::kLegend : Palette::kLegendDim));
    }
    paintLegend(cr, "dB", bar.right, bezel.bottom + 16., styles.scale, Align::right,
                rgb(Palette::kLegendDim));
}

void paintButton(cairo_t* cr, const L::Rect& r, const std::string& label, const Styles& styles)
{
    // drop shadow, then the cap
    roundedRectangle(cr, r.left - 1., r.top, r.width() + 2., r.height() + 3., 5.);
    setColour(cr, rgb(0x000000, 0.45));
    cairo_fill(cr);
    roundedRectangle(cr, r.left, r.top, r.width(), r.height(), 4.);
    setSource(cr,
              linearGradient(0., r.top, 0., r.bottom,
                             {{0., rgb(Palette::kButtonTop)}, {1., rgb(Palette::kButtonBottom)}}));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.);
    setColour(cr, rgb(0x0c0d0e, 0.9));
    cairo_stroke(cr);
    cairo_move_to(cr, r.left + 4., r.top + 1.5);
    cairo_line_to(cr, r.right - 4., r.top + 1.5);
    setColour(cr, rgb(0xffffff, 0.22));
    cairo_stroke(cr);

    // digitBaseline centres the label vertically on the button using the extents of "0", whatever
    // letters the label has.
    paintLegend(cr, label, r.centreX(), digitBaseline(cr, styles.button, r.centreY()),
                styles.button, Align::centre, rgb(Palette::kLegend));
}

void paintModeSection(cairo_t* cr, const Styles& styles)
{
    paintLegend(cr, "MODE", L::kPanelWidth / 2., L::kModeSwitch.top - 6., styles.caption,
                Align::centre, rgb(Palette::kLegend));
    for (int32_t i = 0; i < L::kModeCount; ++i)
    {
        paintButton(cr, L::modeButton(i), L::kModeNames[static_cast<size_t>(i)], styles);
        // the LED's bezel; the switch draws the lens
        const L::Point led = L::modeLED(i);
        // A dark ring 2 wider than the LED, then a light arc 0.6 lower from 0.15π to 0.85π, which
        // is the lower part in cairo's y-down angles.
        cairo_arc(cr, led.x, led.y, L::kModeLEDRadius + 2., 0., 2. * kPi);
        setColour(cr, rgb(0x000000, 0.75));
        cairo_fill(cr);
        cairo_arc(cr, led.x, led.y + 0.6, L::kModeLEDRadius + 2.2, 0.15 * kPi, 0.85 * kPi);
        cairo_set_line_width(cr, 1.);
        setColour(cr, rgb(0xffffff, 0.16));
        cairo_stroke(cr);
    }
}

void paintDetectorSection(cairo_t* cr, const Styles& styles)
{
    const L::Rect& r = L::kDetectorReadout;
    paintLegend(cr, "DETECTOR", r.centreX(), r.top - 10., styles.caption, Align::centre,
                rgb(Palette::kLegend));
    paintDisplayWindow(cr, r);
    paintLegend(cr, "right-click to change", r.centreX(), r.bottom + 20., styles.hint,
                Align::centre, rgb(Palette::kLegendDim));
}

} // namespace

void paintPanel(const Canvas& canvas, const Fonts& fonts)
{
    cairo_t* cr = canvas.context();
    // Styles are built once and passed to each section that draws text.
    const Styles styles = makeStyles(fonts);
    // The plate goes first because every later section paints over it.
    paintPlate(canvas);
    paintHeader(cr, styles);
    paintScrews(cr);
    paintLevelSection(cr, styles, L::kInputMeterL, L::kInputMeterR, Side::left, "IN");
    paintLevelSection(cr, styles, L::kOutputMeterL, L::kOutputMeterR, Side::right, "OUT");
    paintKnobSection(cr, styles, L::kInputKnobCentre, "INPUT GAIN");
    paintKnobSection(cr, styles, L::kOutputKnobCentre, "OUTPUT GAIN");
    paintDisplayWindow(cr, L::kInputReadout);
    paintDisplayWindow(cr, L::kOutputReadout);
    paintReductionSection(cr, styles);
    paintModeSection(cr, styles);
    paintDetectorSection(cr, styles);
}

} // namespace Artwork
} // namespace Karsel
