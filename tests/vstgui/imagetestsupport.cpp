/*
 * Gives the image tests their files and checks: ResourceFolder makes a scratch folder the
 * library's resource path for its lifetime and deletes it afterwards, writeFramesPNG lays solid
 * frames out row by row and writes them as one image through writeFillsPNG, and colorNear compares
 * colours channel by channel, printing both on failure.
 */
#include "imagetestsupport.h"
#include "guitestsupport.h"
#include "scratchfolder.h"
#include <cstdlib>

namespace FenrowTest
{

namespace fs = std::filesystem;
using VSTGUI::CColor;

ResourceFolder::ResourceFolder() : path(makeScratchFolder("fenrow-vstgui"))
{
    if (path.empty())
        ADD_FAILURE() << "no scratch folder";
    setLibraryResourcePath(path.string());
}

ResourceFolder::~ResourceFolder()
{
    // Cleared before the folder is removed, so later lookups do not resolve into a deleted folder.
    setLibraryResourcePath("");
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty())
        fs::remove_all(path, ec);
}

void writeFramesPNG(const fs::path& file, int width, int height, int columns,
                    const std::vector<CColor>& colors)
{
    // Rows round up: 5 colours in 3 columns give 2 rows, the last cell left unfilled.
    const int rows = static_cast<int>((colors.size() + columns - 1) / columns);
    std::vector<Fill> fills;
    // Frame i goes to column i % columns and row i / columns; with 3 columns frame 4 starts at
    // (width, height).
    for (size_t i = 0; i < colors.size(); ++i)
        fills.push_back({colors[i], static_cast<int>(i % columns) * width,
                         static_cast<int>(i / columns) * height, width, height});
    writeFillsPNG(file.string(), width * columns, height * rows, fills);
}

::testing::AssertionResult colorNear(const CColor& actual, const CColor& expected, int tolerance)
{
    // Inclusive on each channel: with the default tolerance of 2, a reading of 253 still matches
    // 255.
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.red, expected.red) && near(actual.green, expected.green) &&
        near(actual.blue, expected.blue) && near(actual.alpha, expected.alpha))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(actual.red) << "," << int(actual.green) << "," << int(actual.blue)
           << "," << int(actual.alpha) << ") expected (" << int(expected.red) << ","
           << int(expected.green) << "," << int(expected.blue) << "," << int(expected.alpha) << ")";
}

} // namespace FenrowTest
