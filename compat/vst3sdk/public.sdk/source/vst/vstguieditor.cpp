#include "public.sdk/source/vst/vstguieditor.h"

#include "public.sdk/source/main/moduleinit.h"
#include "public.sdk/source/vst/vstguiresourcepath.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/vstguiinit.h"

namespace Steinberg
{
namespace Vst
{

std::optional<std::string> resourcePathFromModulePath(const std::string& modulePath)
{
    const size_t fileSeparator = modulePath.rfind('/');
    if (fileSeparator == std::string::npos || fileSeparator == 0)
        return std::nullopt;
    const size_t folderSeparator = modulePath.rfind('/', fileSeparator - 1);
    if (folderSeparator == std::string::npos)
        return std::nullopt;
    return modulePath.substr(0, folderSeparator) + "/Resources";
}

namespace
{

// The GUI library lives from the host's first entry into the module to its
// last exit; the editor reads its UI description and bitmaps from the
// bundle's resource folder.
const ModuleInitializer initVSTGUI(
    []
    {
        VSTGUI::init(getPlatformModuleHandle());
        const auto resourcePath = resourcePathFromModulePath(getPlatformModulePath());
        if (!resourcePath)
            return;
        if (auto* linuxFactory = VSTGUI::getPlatformFactory().asLinuxFactory())
            linuxFactory->setResourcePath(*resourcePath);
    });

const ModuleTerminator exitVSTGUI([] { VSTGUI::exit(); });

} // namespace
} // namespace Vst
} // namespace Steinberg
