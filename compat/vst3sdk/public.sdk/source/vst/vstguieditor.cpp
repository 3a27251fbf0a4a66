/*
 * Provides the editor base that puts a GUI-library frame inside the host's plug-in view, and also
 * starts and stops that library for the whole module. A module initializer starts the library and
 * points its platform factory at the bundle's resource folder, and a terminator shuts it down. The
 * view methods turn host calls into frame calls: attached and removed go to the subclass's open
 * and close. Key and wheel input become library events, and each event's consumed flag decides
 * what the host is told.
 */
#include "public.sdk/source/vst/vstguieditor.h"

#include "public.sdk/source/main/moduleinit.h"
#include "public.sdk/source/vst/vstguiresourcepath.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/vstguiinit.h"
#if SMTG_OS_WINDOWS
#include "vstgui/lib/platform/win32/win32factory.h"
#else
#include "vstgui/lib/platform/linux/linuxfactory.h"
#endif

#include <cstring>

namespace Steinberg
{
namespace Vst
{

std::optional<std::string> resourcePathFromModulePath(const std::string& modulePath)
{
#if SMTG_OS_WINDOWS
    constexpr char kSeparator = '\\';
#else
    constexpr char kSeparator = '/';
#endif
    const size_t fileSeparator = modulePath.rfind(kSeparator);
    // A separator at position 0 leaves no folder above the file; fileSeparator - 1 would then wrap
    // to npos and the second search would scan the whole string, so the search stops here. For
    // "/a/b/X.so" the file separator is at 4 and the folder separator at 2, which gives
    // "/a/Resources".
    if (fileSeparator == std::string::npos || fileSeparator == 0)
        return std::nullopt;
    const size_t folderSeparator = modulePath.rfind(kSeparator, fileSeparator - 1);
    if (folderSeparator == std::string::npos)
        return std::nullopt;
    return modulePath.substr(0, folderSeparator) + kSeparator + "Resources";
}

namespace
{

// The GUI library lives from the host's first entry into the module to its
// last exit; the editor reads its UI description and bitmaps from the
// bundle's resource folder.
const ModuleInitializer initVSTGUI(
    []
    {
        // The platform factory is asked for only after init has set it up. When no resource path
        // can be derived, the library still starts, just without a resource folder.
        VSTGUI::init(getPlatformModuleHandle());
        const auto resourcePath = resourcePathFromModulePath(getPlatformModulePath());
        if (!resourcePath)
            return;
#if SMTG_OS_WINDOWS
        if (auto* win32Factory = VSTGUI::getPlatformFactory().asWin32Factory())
            win32Factory->setResourceBasePath(VSTGUI::UTF8String(*resourcePath));
#else
        if (auto* linuxFactory = VSTGUI::getPlatformFactory().asLinuxFactory())
            linuxFactory->setResourcePath(*resourcePath);
#endif
    });

const ModuleTerminator exitVSTGUI([] { VSTGUI::exit(); });

} // namespace

namespace
{

// The SDK's key modifier bits (pluginterfaces/base/keycodes.h).
constexpr int16 kSdkShiftKey = 1 << 0;
constexpr int16 kSdkAlternateKey = 1 << 1;
constexpr int16 kSdkCommandKey = 1 << 2;
constexpr int16 kSdkControlKey = 1 << 3;

// The SDK's virtual key codes run in the same order as VSTGUI::VirtualKey,
// from KEY_BACK (1) to KEY_EQUALS.
constexpr int16 kSdkLastVirtualKey = static_cast<int16>(VSTGUI::VirtualKey::Equals);

VSTGUI::KeyboardEvent makeKeyboardEvent(VSTGUI::EventType type, char16 key, int16 keyMsg,
                                        int16 modifiers)
{
    VSTGUI::KeyboardEvent event(type);
    event.character = static_cast<char32_t>(key);
    // A code of zero, or one past the last shared value, leaves virt at its default, so only the
    // character describes the key.
    if (keyMsg > 0 && keyMsg <= kSdkLastVirtualKey)
        event.virt = static_cast<VSTGUI::VirtualKey>(keyMsg);
    if (modifiers & kSdkShiftKey)
        event.modifiers.add(VSTGUI::ModifierKey::Shift);
    if (modifiers & kSdkAlternateKey)
        event.modifiers.add(VSTGUI::ModifierKey::Alt);
    // The SDK's command bit becomes the library's Control, and its control bit becomes Super.
    if (modifiers & kSdkCommandKey)
        event.modifiers.add(VSTGUI::ModifierKey::Control);
    if (modifiers & kSdkControlKey)
        event.modifiers.add(VSTGUI::ModifierKey::Super);
    return event;
}

} // namespace

//------------------------------------------------------------------------
VSTGUIEditor::VSTGUIEditor(void* controller, ViewRect* size)
    : EditorView(static_cast<EditController*>(controller), size)
{
}

VSTGUIEditor::~VSTGUIEditor() = default;

void VSTGUIEditor::setIdleRate(int32 millisec)
{
    idleRate = millisec;
}

VSTGUI::CMessageResult VSTGUIEditor::notify(VSTGUI::CBaseObject* /*sender*/,
                                            const char* /*message*/)
{
    return VSTGUI::kMessageUnknown;
}

namespace
{

// The one kind of parent window the editor opens in on this platform.
#if SMTG_OS_WINDOWS
const FIDString kNativePlatformType = kPlatformTypeHWND;
constexpr VSTGUI::PlatformType kNativeParentType = VSTGUI::PlatformType::kHWND;
#else
const FIDString kNativePlatformType = kPlatformTypeX11EmbedWindowID;
constexpr VSTGUI::PlatformType kNativeParentType = VSTGUI::PlatformType::kX11EmbedWindowID;
#endif

} // namespace

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
    // A null type is refused rather than passed to strcmp.
    if (type && std::strcmp(type, kNativePlatformType) == 0)
        return kResultTrue;
    return kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type)
{
    // open runs before the base class records the parent, so a frame that fails to open leaves the
    // view detached and the host gets kResultFalse.
    if (isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    if (!open(parent, kNativeParentType))
        return kResultFalse;
    return EditorView::attached(parent, type);
}

tresult PLUGIN_API VSTGUIEditor::removed()
{
    // The subclass closes its frame before the base class forgets the parent.
    close();
    return EditorView::removed();
}

tresult PLUGIN_API VSTGUIEditor::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    // Without an open frame, only the base class takes the new size.
    if (frame)
        frame->setSize(newSize->getWidth(), newSize->getHeight());
    return EditorView::onSize(newSize);
}

tresult PLUGIN_API VSTGUIEditor::setFrame(IPlugFrame* newFrame)
{
    return EditorView::setFrame(newFrame);
}

tresult PLUGIN_API VSTGUIEditor::onKeyDown(char16 key, int16 keyMsg, int16 modifiers)
{
    if (!frame)
        return kResultFalse;
    auto event = makeKeyboardEvent(VSTGUI::EventType::KeyDown, key, keyMsg, modifiers);
    frame->dispatchEvent(event);
    // A key nothing in the window wanted goes back to the host.
    return event.consumed ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp(char16 key, int16 keyMsg, int16 modifiers)
{
    if (!frame)
        return kResultFalse;
    auto event = makeKeyboardEvent(VSTGUI::EventType::KeyUp, key, keyMsg, modifiers);
    frame->dispatchEvent(event);
    return event.consumed ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onWheel(float distance)
{
    if (!frame)
        return kResultFalse;
    VSTGUI::MouseWheelEvent event;
    // The host sends only a vertical distance, so the event's position is read from the frame's
    // current mouse location.
    frame->getCurrentMouseLocation(event.mousePosition);
    event.deltaY = distance;
    frame->dispatchEvent(event);
    return event.consumed ? kResultTrue : kResultFalse;
}

void VSTGUIEditor::beginEdit(VSTGUI::int32_t index)
{
    // The library's tag is passed on unchanged as a parameter ID; with no controller, the edit is
    // dropped.
    if (auto* editController = getController())
        editController->beginEdit(static_cast<ParamID>(index));
}

void VSTGUIEditor::endEdit(VSTGUI::int32_t index)
{
    if (auto* editController = getController())
        editController->endEdit(static_cast<ParamID>(index));
}

VSTGUI::int32_t VSTGUIEditor::getKnobMode() const
{
    // Modes other than the two matched here fall back to circular.
    switch (EditController::getHostKnobMode())
    {
    case kRelativCircularMode:
        return VSTGUI::kRelativCircularMode;
    case kLinearMode:
        return VSTGUI::kLinearMode;
    default:
        return VSTGUI::kCircularMode;
    }
}

} // namespace Vst
} // namespace Steinberg
