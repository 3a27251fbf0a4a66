/*
 * Sets up a scratch resource folder for the UI description tests. The constructor copies the test
 * description into it, draws the bitmaps that description uses, saves the library's resource path
 * and then points that path at the folder. The destructor restores the saved path before deleting
 * the folder.
 */
#include "uidesctestsupport.h"

#include "guitestsupport.h"
#include "scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace FenrowTest
{
namespace
{

std::string inFolder(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).string();
}

} // namespace

ResourceFolder::ResourceFolder() : folder(makeScratchFolder("uidesctest"))
{
    if (folder.empty())
    {
        // Returning here skips both the copies and the resource path swap.
        ADD_FAILURE() << "no scratch folder";
        return;
    }
    std::filesystem::copy_file(FENROW_UIDESC_TEST_DIR "/resources/uidesctest.uidesc",
                               inFolder(folder, "uidesctest.uidesc"));
    // 40 x 40 in one colour.
    writeFillsPNG(inFolder(folder, "testback.png"), 40, 40, {{kBackColor, 0, 0, 40, 40}});
    // Three 20 x 20 frames stacked from top to bottom.
    writeFrames("testknob.png", 20, 20,
                std::vector<VSTGUI::CColor>(std::begin(kFrameColors), std::end(kFrameColors)));
    previousResourcePath = libraryResourcePath();
    setLibraryResourcePath(folder);
}

ResourceFolder::~ResourceFolder()
{
    setLibraryResourcePath(previousResourcePath);
    if (!folder.empty())
    {
        // The error_code overload of remove_all keeps a failed delete from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void ResourceFolder::writeFrames(const std::string& name, int width, int height,
                                 const std::vector<VSTGUI::CColor>& colors) const
{
    std::vector<Fill> fills;
    for (size_t i = 0; i < colors.size(); ++i)
        fills.push_back({colors[i], 0, height * static_cast<int>(i), width, height});
    writeFillsPNG(inFolder(folder, name), width, height * static_cast<int>(colors.size()), fills);
}

void ResourceFolder::writeFile(const std::string& name, const std::string& content) const
{
    // Writes the bytes unchanged in binary mode, replacing any file of that name in the folder.
    std::ofstream(inFolder(folder, name), std::ios::binary) << content;
}

} // namespace FenrowTest
