#include "editortestsupport.h"

#include "guitestsupport.h"
#include "scratchfolder.h"

#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/vstguiinit.h"

#include "base/source/fstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace EditorTest
{

std::string describeCall(const char* what, ParamID id)
{
    return std::string(what) + " " + std::to_string(id);
}

std::string describeCall(const char* what, ParamID id, ParamValue value)
{
    char text[32];
    // Four decimals, so 1.0 becomes " 1.0000". Tests build their expected lines with this same
    // function, so the strings match exactly.
    std::snprintf(text, sizeof(text), " %.4f", value);
    return describeCall(what, id) + text;
}

//------------------------------------------------------------------------
tresult PLUGIN_API ObservedController::setParamNormalized(ParamID tag, ParamValue value)
{
    log.push_back(describeCall("set", tag, value));
    // The line is logged before the base method runs, so the "set" line comes before anything the
    // base method may trigger.
    return FenrowCompController::setParamNormalized(tag, value);
}

tresult PLUGIN_API RecordingHandler::beginEdit(ParamID id)
{
    log.push_back(describeCall("begin", id));
    // The edit goes nowhere else; answering kResultOk lets the controller carry on as if a host
    // had taken it.
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::performEdit(ParamID id, ParamValue value)
{
    log.push_back(describeCall("perform", id, value));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::endEdit(ParamID id)
{
    log.push_back(describeCall("end", id));
    return kResultOk;
}

//------------------------------------------------------------------------
int32 PLUGIN_API HostContextMenu::getItemCount()
{
    return static_cast<int32>(entries.size());
}

tresult PLUGIN_API HostContextMenu::getItem(int32 index, Item& item, IContextMenuTarget** target)
{
    // An out-of-range index is rejected before it can index entries.
    if (index < 0 || index >= getItemCount())
        return kInvalidArgument;
    const auto& entry = entries[static_cast<size_t>(index)];
    item = entry.item;
    if (target)
    {
        *target = entry.target;
        // The target handed out gets a reference of its own, which the caller must release; a null
        // target is passed back as null.
        if (*target)
            (*target)->addRef();
    }
    return kResultOk;
}

tresult PLUGIN_API HostContextMenu::addItem(const Item& item, IContextMenuTarget* target)
{
    String title(item.name);
    title.toMultiByte(kCP_Utf8);
    // The UTF-16 name is converted to UTF-8 so tests can compare it with plain strings. A null
    // conversion becomes "", so title is always a valid string. The IPtr keeps the target alive
    // for as long as the entry exists.
    entries.push_back({title.text8() ? title.text8() : "", item, target});
    return kResultOk;
}

tresult PLUGIN_API HostContextMenu::removeItem(const Item& /*item*/, IContextMenuTarget* /*target*/)
{
    // Entries only ever grow; nothing is taken out again.
    return kNotImplemented;
}

tresult PLUGIN_API HostContextMenu::popup(UCoord /*x*/, UCoord /*y*/)
{
    // Nothing is shown; only the count changes, and tests pick entries through choose.
    ++popups;
    return kResultOk;
}

void HostContextMenu::choose(const std::string& title)
{
    for (const auto& entry : entries)
    {
        // The first entry with this title and a target wins. Entries without a target are skipped.
        if (entry.title == title && entry.target)
        {
            entry.target->executeMenuItem(entry.item.tag);
            return;
        }
    }
    // A non-fatal failure, so the calling test goes on and reports what follows.
    ADD_FAILURE() << "no entry " << title << " to choose";
}

IContextMenu* PLUGIN_API ContextMenuHost::createContextMenu(IPlugView* plugView,
                                                            const ParamID* paramID)
{
    askingView = plugView;
    // A null paramID means no parameter is under the mouse, which is recorded as nullopt.
    parameterUnderMouse = paramID ? std::optional<ParamID>(*paramID) : std::nullopt;
    ++menusCreated;
    // owned takes the new object's first reference into lastMenu.
    lastMenu = owned(new HostContextMenu);
    // The extra reference is released by the caller when it is done with the menu. lastMenu still
    // holds one, so tests can inspect the menu afterwards.
    lastMenu->addRef(); // the caller's reference
    return lastMenu;
}

tresult PLUGIN_API GrantingPlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    // The request is recorded before it is granted. The answer mirrors what the view's onSize
    // returned.
    requests.emplace_back(newSize->getWidth(), newSize->getHeight());
    return view->onSize(newSize) == kResultTrue ? kResultTrue : kResultFalse;
}

//------------------------------------------------------------------------
namespace
{

// Not owning: each window belongs to the PlatformWindowPtr handed to the library.
VSTGUI::OffscreenWindow* gLastWindow = nullptr;

class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Runs once before any test, and exit runs after the last one, so every editor in the
        // program shares one library session.
        VSTGUI::init(nullptr);
        FenrowTest::setLibraryWindowMaker(
            [](VSTGUI::PlatformType)
            {
                auto window = VSTGUI::makeOwned<VSTGUI::OffscreenWindow>();
                // Overwritten by every window made, so a test must read lastWindow right after the
                // attach it cares about.
                gLastWindow = window;
                return VSTGUI::PlatformWindowPtr(window);
            });
    }
    void TearDown() override { VSTGUI::exit(); }
};

// Registering at static initialisation means gtest owns the environment; the variable exists only
// to force the call.
const auto* const gGuiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

VSTGUI::OffscreenWindow* lastWindow()
{
    return gLastWindow;
}

//------------------------------------------------------------------------
ScratchResources::ScratchResources(const std::string& description)
    : folder(FenrowTest::makeScratchFolder("fenroweditortest")),
      previousPath(FenrowTest::libraryResourcePath())
{
    // Without a folder the resource path is left as it was, so the editor reads whatever folder
    // was set before.
    if (folder.empty())
    {
        ADD_FAILURE() << "no scratch folder";
        return;
    }
    // An empty description copies nothing, leaving the editor no description file to find.
    if (!description.empty())
        std::filesystem::copy_file(FENROW_EDITOR_TEST_RESOURCES "/" + description,
                                   folder + "/fenrowcompeditor.uidesc");
    // The path is switched only after the copy, so the library never sees the folder without its
    // file.
    FenrowTest::setLibraryResourcePath(folder);
}

ScratchResources::~ScratchResources()
{
    // The previous path is restored first. The error_code overload of remove_all keeps a failed
    // removal from throwing out of the destructor.
    FenrowTest::setLibraryResourcePath(previousPath);
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

void ScratchResources::drawBitmap(const std::string& name, const VSTGUI::CColor& color, int width,
                                  int height) const
{
    // One fill covering the whole image gives a PNG of a single colour.
    FenrowTest::writeFillsPNG(folder + "/" + name, width, height, {{color, 0, 0, width, height}});
}

} // namespace EditorTest
