#include "fenroweditor.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

#include "compsettings.h"

#include <climits>
#include <cstdio>
#include <utility>

namespace Karsel
{

using namespace VSTGUI;
using Steinberg::Vst::EditController;

namespace
{

bool isRightPressAlone(const MouseEvent& event)
{
    // The whole button state, not one bit of it: a right press with another
    // button held is no menu request. Modifier keys are not part of it.
    return event.type == EventType::MouseDown &&
           event.buttonState == MouseEventButtonState(MouseButton::Right);
}

// f × 100 rounded half up, kept inside int for any factor (NaN gives 0).
int zoomPercent(double factor)
{
    const double percent = factor * 100. + 0.5;
    if (!(percent > INT_MIN))
        return percent < 0. ? INT_MIN : 0;
    if (percent >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(percent);
}

CCommandMenuItem::Desc zoomItemDesc(double factor, int32_t tag, VST3Editor* editor)
{
    char title[kZoomItemTitleSize];
    std::snprintf(title, sizeof(title), kZoomItemTitleFormat, zoomPercent(factor));
    // The item keeps the editor alive: the menu is shown after the press.
    return CCommandMenuItem::Desc(title, tag, editor, kZoomCommandCategory, title);
}

// Runs a clean-up when the scope ends, however it ends.
template <typename CleanUp> class AtScopeExit
{
public:
    explicit AtScopeExit(CleanUp cleanUp) : cleanUp(std::move(cleanUp)) {}
    ~AtScopeExit() { cleanUp(); }
    AtScopeExit(const AtScopeExit&) = delete;
    AtScopeExit& operator=(const AtScopeExit&) = delete;

private:
    CleanUp cleanUp;
};

} // namespace

//------------------------------------------------------------------------
void selectDetector(EditController* controller, std::int32_t index)
{
    if (!controller)
        return;
    const auto value = static_cast<Steinberg::Vst::ParamValue>(index);
    controller->beginEdit(kParamDetector);
    controller->setParamNormalized(kParamDetector, value);
    controller->performEdit(kParamDetector, value);
    controller->endEdit(kParamDetector);
}

void appendDetectorItems(EditController* controller, COptionMenu* menu)
{
    if (!menu)
        return;
    menu->addSeparator(-1);
    const bool sidechain =
        controller && controller->getParamNormalized(kParamDetector) >= kDetectorSidechainThreshold;
    for (std::int32_t index = kDetectorMain; index <= kDetectorSidechain; ++index)
    {
        CCommandMenuItem::Desc desc;
        desc.title = kDetectorItemTitles[static_cast<std::size_t>(index)];
        auto* item = new CCommandMenuItem(desc);
        item->setActions([controller, index](CCommandMenuItem* /*item*/)
                         { selectDetector(controller, index); });
        if ((index == kDetectorSidechain) == sidechain)
            item->setChecked(true);
        menu->addEntry(item, -1);
    }
}

//------------------------------------------------------------------------
bool FenrowEditor::ZoomEntries::findParameter(const CPoint& /*pos*/,
                                              Steinberg::Vst::ParamID& /*paramID*/,
                                              VST3Editor* /*editor*/)
{
    return false;
}

bool FenrowEditor::ZoomEntries::isPrivateParameter(const Steinberg::Vst::ParamID /*paramID*/)
{
    return false;
}

COptionMenu* FenrowEditor::ZoomEntries::createContextMenu(const CPoint& /*pos*/, VST3Editor* editor)
{
    auto* menu = new COptionMenu();
    if (zoomFactors)
    {
        int32_t tag = 0;
        for (const double factor : *zoomFactors)
        {
            auto item =
                menu->addEntry(new CCommandMenuItem(zoomItemDesc(factor, tag++, editor)), -1);
            if (currentZoom == factor)
                item->setChecked(true);
        }
    }
    if (menuExtension && *menuExtension)
        (*menuExtension)(menu);
    return menu;
}

//------------------------------------------------------------------------
Steinberg::tresult PLUGIN_API FenrowEditor::canResize()
{
    return Steinberg::kResultFalse;
}

void FenrowEditor::onMouseEvent(MouseEvent& event, CFrame* frame)
{
    if (!isRightPressAlone(event) || allowedZoomFactors.empty())
    {
        VST3Editor::onMouseEvent(event, frame);
        return;
    }

    std::vector<double> zoomFactors = allowedZoomFactors;
    ZoomEntries entries;
    entries.zoomFactors = &zoomFactors;
    entries.currentZoom = getZoomFactor();
    entries.menuExtension = &contextMenuExtension;

    // While the base class handles the press it asks our delegate for the menu
    // and, seeing no zoom factors, adds no zoom submenu of its own. Both come
    // back before the menu is shown, so a zoom item finds its factor by tag.
    auto* const savedDelegate = delegate;
    const AtScopeExit restore(
        [this, savedDelegate, &zoomFactors]
        {
            delegate = savedDelegate;
            allowedZoomFactors = std::move(zoomFactors);
        });
    delegate = &entries;
    allowedZoomFactors.clear();
    VST3Editor::onMouseEvent(event, frame);
}

} // namespace Karsel
