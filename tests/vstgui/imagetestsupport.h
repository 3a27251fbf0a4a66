// Helpers for tests that draw bitmaps: a scratch resource folder, PNGs of
// solid frames, and a colour comparison with a tolerance.
#pragma once

#include "vstgui/lib/ccolor.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace FenrowTest
{

/** A scratch folder made the library's resource folder for its lifetime. */
struct ResourceFolder
{
    ResourceFolder();
    ~ResourceFolder();
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    std::filesystem::path path;
};

/** Writes a PNG of frames width x height, laid out in columns x rows, frame
 *  i filled with colors[i]. */
void writeFramesPNG(const std::filesystem::path& file, int width, int height, int columns,
                    const std::vector<VSTGUI::CColor>& colors);

::testing::AssertionResult colorNear(const VSTGUI::CColor& actual, const VSTGUI::CColor& expected,
                                     int tolerance = 2);

inline const VSTGUI::CColor kBlue(0, 0, 255);
inline const VSTGUI::CColor kGreen(0, 255, 0);
inline const VSTGUI::CColor kRed(255, 0, 0);
inline const VSTGUI::CColor kYellow(255, 255, 0);

} // namespace FenrowTest
