// The compressor's editor: the UI description's "view" template in a window
// the host cannot resize, whose right-click menu offers the zoom steps as
// plain items and, below them, the detector choice.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Karsel
{

// The zoom steps offered, in menu order; an item's tag is its index here.
constexpr std::array<double, 4> kZoomFactors = {0.5, 0.75, 1.0, 1.25};
constexpr double kDefaultZoom = 0.75;

constexpr const char* kZoomItemTitleFormat = "UI Zoom %d%%";
constexpr std::size_t kZoomItemTitleSize = 32;
// The command category the base class's command handler takes as a zoom step.
constexpr const char* kZoomCommandCategory = "Zoom";

// Indexed by DetectorSource.
constexpr std::array<const char*, 2> kDetectorItemTitles = {"Detector: Main",
                                                            "Detector: Sidechain"};
// A normalised Detector value from which on "Detector: Sidechain" is checked.
constexpr double kDetectorSidechainThreshold = 0.5;

// Appends a separator and the two detector items, the current choice checked.
// The items hold the controller without a reference.
void appendDetectorItems(Steinberg::Vst::EditController* controller, VSTGUI::COptionMenu* menu);

// The detector item's action: the edit gesture a control would make, sent even
// when the value does not change.
void selectDetector(Steinberg::Vst::EditController* controller, std::int32_t index);

class FenrowEditor : public VSTGUI::VST3Editor
{
public:
    // Called with every context menu after the zoom items.
    using ContextMenuExtension = std::function<void(VSTGUI::COptionMenu* menu)>;

    // The delegate put in place for the length of one right press: it builds
    // the menu from the zoom factors and the extension. Lives on the stack.
    struct ZoomEntries : VSTGUI::VST3EditorDelegate
    {
        const std::vector<double>* zoomFactors{nullptr};
        double currentZoom{0.};
        const ContextMenuExtension* menuExtension{nullptr};

        ~ZoomEntries() override = default;
        bool findParameter(const VSTGUI::CPoint& pos, Steinberg::Vst::ParamID& paramID,
                           VSTGUI::VST3Editor* editor) override;
        bool isPrivateParameter(const Steinberg::Vst::ParamID paramID) override;
        VSTGUI::COptionMenu* createContextMenu(const VSTGUI::CPoint& pos,
                                               VSTGUI::VST3Editor* editor) override;
    };

    using VSTGUI::VST3Editor::VST3Editor;

    // The window's size follows the zoom step alone.
    Steinberg::tresult PLUGIN_API canResize() override;

    ContextMenuExtension contextMenuExtension;

protected:
    ~FenrowEditor() override = default;

    void onMouseEvent(VSTGUI::MouseEvent& event, VSTGUI::CFrame* frame) override;
};

} // namespace Karsel
