// fenrow_artwork OUTPUT_FOLDER
// Draws the panel background and the knob strip at 1x and 2x and writes
// the UI description that names them, all from the panel layout.
#include "canvas.h"
#include "knobpainter.h"
#include "panellayout.h"
#include "panelpainter.h"
#include "uidescwriter.h"

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace
{

namespace L = Karsel::PanelLayout;
using namespace Karsel::Artwork;

std::string bitmapPath(const std::string& folder, const char* name, double scale)
{
    // Only a scale above 1 adds the HiDPI suffix, so the 1x and 2x files for one name differ just
    // by it, as the UI description expects.
    return folder + "/" + name + (scale > 1. ? L::kHiDPISuffix : "") + ".png";
}

void writeBitmaps(const std::string& folder, const Fonts& fonts, double scale)
{
    const Canvas panel(L::kPanelWidth, L::kPanelHeight, scale);
    paintPanel(panel, fonts);
    panel.writePng(bitmapPath(folder, L::kBackgroundBitmap, scale));

    // One frame wide and kKnobSteps frames high, the strip paintKnobStrip fills.
    const Canvas knob(L::kKnobFrameSize, L::kKnobFrameSize * L::kKnobSteps, scale);
    paintKnobStrip(knob);
    knob.writePng(bitmapPath(folder, L::kKnobBitmap, scale));
}

void writeUIDescription(const std::string& folder)
{
    const std::string path = folder + "/" + L::kUIDescriptionFile;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << uiDescriptionText();
    // Closing before the check lets a failure while flushing the last bytes show in the stream
    // state. The exception ends in main's catch and exit status 1.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    // The exit status is 2 for wrong usage, 1 for any error thrown while writing, and 0 on
    // success.
    if (argc != 2)
    {
        std::cerr << "usage: fenrow_artwork OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    try
    {
        // One Fonts object serves both scales.
        const Fonts fonts;
        writeBitmaps(folder, fonts, 1.);
        writeBitmaps(folder, fonts, L::kHiDPIScale);
        writeUIDescription(folder);
    }
    catch (const std::exception& error)
    {
        std::cerr << "fenrow_artwork: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
