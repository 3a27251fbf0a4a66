// Shared set-up of the UI description tests: a scratch resource folder with
// the test description and bitmaps drawn for it, made the library's
// resource folder for the test's duration.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cview.h"

#include <memory>
#include <string>
#include <vector>

namespace FenrowTest
{

class ResourceFolder
{
public:
    ResourceFolder();
    ~ResourceFolder();
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    const std::string& path() const { return folder; }
    void writeFile(const std::string& name, const std::string& content) const;
    // A PNG of width x height frames stacked from top to bottom, frame i
    // filled with colors[i].
    void writeFrames(const std::string& name, int width, int height,
                     const std::vector<VSTGUI::CColor>& colors) const;

    // Colours of the drawn bitmaps.
    static constexpr VSTGUI::CColor kBackColor{0, 128, 128, 255};
    static constexpr VSTGUI::CColor kFrameColors[3] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

private:
    std::string folder;
    std::string previousResourcePath;
};

struct ViewDeleter
{
    void operator()(VSTGUI::CView* view) const
    {
        if (view)
            view->forget();
    }
};
using ViewPtr = std::unique_ptr<VSTGUI::CView, ViewDeleter>;

} // namespace FenrowTest
