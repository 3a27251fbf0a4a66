/*
 * Builds the VSTGUI UI description as XML text in memory from the panel layout and palette. A
 * Writer collects tab-indented lines. uiDescriptionText writes the header and root element, then
 * the bitmaps, fonts, colours and control tags, then one template whose views are placed on the
 * layout's rectangles. Views name their parameter: placed looks the tag up in kTagNames, and the
 * control-tags section lists the same table. Numbers and colours use the classic locale, so the
 * text does not depend on the machine's settings.
 */
#include "uidescwriter.h"

#include "palette.h"
#include "panellayout.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

namespace Karsel
{
namespace Artwork
{
namespace
{

namespace L = PanelLayout;

struct TagName
{
    const char* name;
    int32_t tag;
};

// Each entry pairs a parameter tag with the name views give in control-tag.
const TagName kTagNames[] = {
    {"Input", kParamInput},
    {"Output", kParamOutput},
    {"Mode", kParamMode},
    {"InputMeterL", kParamInputMeterL},
    {"InputMeterR", kParamInputMeterR},
    {"GainReduction", kParamGainReduction},
    {"OutputMeterL", kParamOutputMeterL},
    {"OutputMeterR", kParamOutputMeterR},
    {"Detector", kParamDetector},
};

const char* tagName(int32_t tag)
{
    // This is a linear search in which the first entry with a matching tag wins.
    for (const TagName& entry : kTagNames)
    {
        if (entry.tag == tag)
            return entry.name;
    }
    return "";
}

// Decimal text that reads the same in every locale: whole numbers without a
// point, others with up to four decimals.
std::string number(double value)
{
    std::ostringstream text;
    // The classic locale gives a point as the decimal separator and no digit grouping.
    text.imbue(std::locale::classic());
    // For example, 12.0 prints as "12", while 2.5 prints as "2.5000" and the trailing zeros are
    // cut to give "2.5".
    if (value == std::round(value))
        text << static_cast<long long>(std::llround(value));
    else
    {
        text << std::fixed << std::setprecision(4) << value;
        std::string s = text.str();
        s.erase(s.find_last_not_of('0') + 1);
        return s;
    }
    return text.str();
}

std::string pair(double a, double b)
{
    return number(a) + ", " + number(b);
}

std::string hexColour(unsigned rgb)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // setw(6) with zero fill pads to six hex digits, followed by a fixed ff alpha. For example,
    // 0x1a would give "#00001aff".
    text << '#' << std::hex << std::setfill('0') << std::setw(6) << rgb << "ff";
    return text.str();
}

std::string boolean(bool value)
{
    return value ? "true" : "false";
}

struct Attribute
{
    std::string name;
    std::string value;
};

class Writer
{
public:
    void line(int depth, const std::string& text)
    {
        // Writes depth tabs of indentation before each line.
        out << std::string(depth, '\t') << text << '\n';
    }

    // With close false the element stays open, and the caller must write its closing tag later, as
    // writeTemplate does.
    void element(int depth, const std::string& name, const std::vector<Attribute>& attributes,
                 bool close = true)
    {
        std::string text = "<" + name;
        for (const Attribute& a : attributes)
            text += " " + a.name + "=\"" + a.value + "\"";
        text += close ? "/>" : ">";
        line(depth, text);
    }

    std::string text() const { return out.str(); }

private:
    std::ostringstream out;
};

std::vector<Attribute> placed(const char* viewClass, const L::Rect& r, int32_t tag)
{
    // The origin is the rectangle's top-left and the size is its width and height, both in layout
    // units.
    return {{"class", viewClass},
            {"origin", pair(r.left, r.top)},
            {"size", pair(r.width(), r.height())},
            {"control-tag", tagName(tag)}};
}

std::vector<Attribute> operator+(std::vector<Attribute> a, const std::vector<Attribute>& b)
{
    // a is taken by value, so appending leaves the caller's list untouched and + can be chained.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string hiDPI(const char* name)
{
    return std::string(name) + L::kHiDPISuffix;
}

void writeBitmaps(Writer& w)
{
    // Added to both knob bitmaps: kKnobSteps square frames in a single column, the strip
    // paintKnobStrip draws.
    const std::vector<Attribute> strip{
        {"multiframe-num-frames", std::to_string(L::kKnobSteps)},
        {"multiframe-size", pair(L::kKnobFrameSize, L::kKnobFrameSize)},
        // the library's own spelling of this attribute
        {"mulitframe-frames-per-row", "1"},
    };
    w.line(1, "<bitmaps>");
    // Each name gets a 1x entry and a HiDPI-suffixed entry, with paths matching the file names the
    // artwork tool writes for scale 1 and above.
    for (const std::string& name : {std::string(L::kBackgroundBitmap), hiDPI(L::kBackgroundBitmap)})
        w.element(2, "bitmap", {{"name", name}, {"path", name + ".png"}});
    for (const std::string& name : {std::string(L::kKnobBitmap), hiDPI(L::kKnobBitmap)})
        w.element(2, "bitmap",
                  std::vector<Attribute>{{"name", name}, {"path", name + ".png"}} + strip);
    w.line(1, "</bitmaps>");
}

void writeResources(Writer& w)
{
    w.line(1, "<fonts>");
    w.element(2, "font",
              {{"name", "readout"},
               {"font-name", "DejaVu Sans"},
               {"size", number(L::kReadoutFontSize)},
               {"bold", "true"}});
    w.line(1, "</fonts>");
    w.line(1, "<colors>");
    // The readout views and the template's background-color refer to these names.
    w.element(2, "color", {{"name", "readout"}, {"rgba", hexColour(Palette::kAccent)}});
    w.element(2, "color", {{"name", "plate"}, {"rgba", hexColour(Palette::kPlateBottom)}});
    w.line(1, "</colors>");
    w.line(1, "<control-tags>");
    for (const TagName& entry : kTagNames)
        w.element(2, "control-tag", {{"name", entry.name}, {"tag", std::to_string(entry.tag)}});
    w.line(1, "</control-tags>");
}

std::vector<Attribute> meter(int32_t segments, double gap, bool horizontal, bool inverted,
                             bool reduction)
{
    return {{"num-segments", std::to_string(segments)},
            {"segment-gap", number(gap)},
            {"horizontal", boolean(horizontal)},
            {"inverted", boolean(inverted)},
            {"reduction-scheme", boolean(reduction)}};
}

void writeLevelMeter(Writer& w, const L::Rect& r, int32_t tag)
{
    w.element(2, "view",
              placed("LEDMeterView", r, tag) +
                  meter(L::kLevelSegments, L::kLevelSegmentGap, false, false, false));
}

void writeKnob(Writer& w, L::Point centre, int32_t tag)
{
    // The knob's value runs from 0 to 1 with 0.5 as default. The step count and the bitmap's frame
    // count both come from kKnobSteps.
    w.element(2, "view",
              placed("CompKnob", L::knobFrame(centre), tag) +
                  std::vector<Attribute>{{"bitmap", L::kKnobBitmap},
                                         {"min-value", "0"},
                                         {"max-value", "1"},
                                         {"default-value", "0.5"},
                                         {"step-count", std::to_string(L::kKnobSteps)},
                                         {"coarse-step", std::to_string(L::kKnobCoarseStep)}});
}

void writeReadout(Writer& w, const L::Rect& r, int32_t tag)
{
    w.element(2, "view",
              placed("CParamDisplay", r, tag) + std::vector<Attribute>{{"font", "readout"},
                                                                       {"font-color", "readout"},
                                                                       {"text-alignment", "center"},
                                                                       {"transparent", "true"},
                                                                       {"style-no-frame", "true"}});
}

// "left, top, right, bottom; ..." and "x, y, radius; ..." in the switch's
// own coordinates.
std::string modeButtonRects()
{
    std::string text;
    for (int32_t i = 0; i < L::kModeCount; ++i)
    {
        // Moving by minus the switch's top-left turns panel coordinates into the switch's own. For
        // example, a switch at left 300 and a button at left 310 give 10.
        const L::Rect r = L::modeButton(i).moved(-L::kModeSwitch.left, -L::kModeSwitch.top);
        // The separator comes only before the second and later entries.
        text += (i ? "; " : "") + pair(r.left, r.top) + ", " + pair(r.right, r.bottom);
    }
    return text;
}

std::string modeLEDSpots()
{
    std::string text;
    for (int32_t i = 0; i < L::kModeCount; ++i)
    {
        const L::Point p = L::modeLED(i);
        text += (i ? "; " : "") + pair(p.x - L::kModeSwitch.left, p.y - L::kModeSwitch.top) + ", " +
                number(L::kModeLEDRadius);
    }
    return text;
}

void writeTemplate(Writer& w)
{
    // Left open, so every view written until the closing line at the end is a child of the
    // template.
    w.element(1, "template",
              {{"name", L::kTemplateName},
               {"class", "CViewContainer"},
               {"origin", "0, 0"},
               {"size", pair(L::kPanelWidth, L::kPanelHeight)},
               {"bitmap", L::kBackgroundBitmap},
               {"background-color", "plate"}},
              false);
    writeLevelMeter(w, L::kInputMeterL, kParamInputMeterL);
    writeLevelMeter(w, L::kInputMeterR, kParamInputMeterR);
    writeLevelMeter(w, L::kOutputMeterL, kParamOutputMeterL);
    writeLevelMeter(w, L::kOutputMeterR, kParamOutputMeterR);
    w.element(2, "view",
              placed("LEDMeterView", L::kReductionMeter, kParamGainReduction) +
                  meter(L::kReductionSegments, L::kReductionSegmentGap, true, L::kReductionInverted,
                        true));
    writeKnob(w, L::kInputKnobCentre, kParamInput);
    writeKnob(w, L::kOutputKnobCentre, kParamOutput);
    // The readouts reuse the knobs' tags and show the same parameters as text.
    writeReadout(w, L::kInputReadout, kParamInput);
    writeReadout(w, L::kOutputReadout, kParamOutput);
    w.element(2, "view",
              placed("ModeSwitch", L::kModeSwitch, kParamMode) +
                  std::vector<Attribute>{{"button-rects", modeButtonRects()},
                                         {"led-spots", modeLEDSpots()}});
    writeReadout(w, L::kDetectorReadout, kParamDetector);
    w.line(1, "</template>");
}

} // namespace

std::string uiDescriptionText()
{
    Writer w;
    // The order is declaration, comment, root element, bitmaps, resources, template, then the
    // closing root.
    w.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    w.line(0, "<!-- Written by the artwork generator (resource/artwork) from "
              "resource/panellayout.h: change the layout, not this file. -->");
    w.line(0, "<vstgui-ui-description version=\"1\">");
    writeBitmaps(w);
    writeResources(w);
    writeTemplate(w);
    w.line(0, "</vstgui-ui-description>");
    return w.text();
}

} // namespace Artwork
} // namespace Karsel
