// What the editor tests play the host with: a controller and a component
// handler that write one call log, a host context menu, a plug frame that
// grants every resize, off-screen windows and a scratch resource folder
// holding one of the test descriptions under the editor's file name.
#pragma once

#include "fenrowcompcontroller.h"

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <optional>
#include <string>
#include <vector>

namespace EditorTest
{

// The window type the editor opens in on this platform.
#if defined(_WIN32)
inline const Steinberg::FIDString kPlatformType = Steinberg::kPlatformTypeHWND;
#else
inline const Steinberg::FIDString kPlatformType = Steinberg::kPlatformTypeX11EmbedWindowID;
#endif

using CallLog = std::vector<std::string>;

// "set 8 1.0000", "perform 0 0.5000", "begin 8", ...
std::string describeCall(const char* what, Steinberg::Vst::ParamID id);
std::string describeCall(const char* what, Steinberg::Vst::ParamID id,
                         Steinberg::Vst::ParamValue value);

// The real controller, with its own setParamNormalized written to the log.
class ObservedController : public Karsel::FenrowCompController
{
public:
    explicit ObservedController(CallLog& log) : log(log) {}

    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) override;

private:
    CallLog& log;
};

class RecordingHandler : public Steinberg::FObject, public Steinberg::Vst::IComponentHandler
{
public:
    explicit RecordingHandler(CallLog& log) : log(log) {}

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 /*flags*/) override
    {
        return Steinberg::kResultOk;
    }

    OBJ_METHODS(RecordingHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

protected:
    CallLog& log;
};

// The host's own context menu: keeps what the plug-in adds.
class HostContextMenu : public Steinberg::FObject, public Steinberg::Vst::IContextMenu
{
public:
    struct Entry
    {
        std::string title;
        Item item;
        Steinberg::IPtr<Steinberg::Vst::IContextMenuTarget> target;
    };

    Steinberg::int32 PLUGIN_API getItemCount() override;
    Steinberg::tresult PLUGIN_API getItem(Steinberg::int32 index, Item& item,
                                          Steinberg::Vst::IContextMenuTarget** target) override;
    Steinberg::tresult PLUGIN_API addItem(const Item& item,
                                          Steinberg::Vst::IContextMenuTarget* target) override;
    Steinberg::tresult PLUGIN_API removeItem(const Item& item,
                                             Steinberg::Vst::IContextMenuTarget* target) override;
    Steinberg::tresult PLUGIN_API popup(Steinberg::UCoord x, Steinberg::UCoord y) override;

    // Runs the entry with this title as the host does when the user picks it.
    void choose(const std::string& title);

    std::vector<Entry> entries;
    int popups{0};

    OBJ_METHODS(HostContextMenu, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IContextMenu)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

// A host that offers its context menu for the editor (IComponentHandler3).
class ContextMenuHost : public RecordingHandler, public Steinberg::Vst::IComponentHandler3
{
public:
    using RecordingHandler::RecordingHandler;

    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(
        Steinberg::IPlugView* plugView, const Steinberg::Vst::ParamID* paramID) override;

    Steinberg::IPlugView* askingView{nullptr};
    std::optional<Steinberg::Vst::ParamID> parameterUnderMouse;
    Steinberg::IPtr<HostContextMenu> lastMenu;
    int menusCreated{0};

    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler3)
    END_DEFINE_INTERFACES(RecordingHandler)
    REFCOUNT_METHODS(RecordingHandler)
};

// The host's window frame: grants every size and tells the view.
class GrantingPlugFrame : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

    std::vector<std::pair<Steinberg::int32, Steinberg::int32>> requests;

    OBJ_METHODS(GrantingPlugFrame, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

// The GUI library runs for the whole program, its windows off screen.
// The window the last opened editor got.
VSTGUI::OffscreenWindow* lastWindow();

// A scratch folder as the library's resource folder for the object's life,
// holding the named test description as "fenrowcompeditor.uidesc" (none for
// an empty name).
class ScratchResources
{
public:
    explicit ScratchResources(const std::string& description);
    ~ScratchResources();
    ScratchResources(const ScratchResources&) = delete;
    ScratchResources& operator=(const ScratchResources&) = delete;

    // A PNG of one colour.
    void drawBitmap(const std::string& name, const VSTGUI::CColor& color, int width,
                    int height) const;

private:
    std::string folder;
    std::string previousPath;
};

} // namespace EditorTest
