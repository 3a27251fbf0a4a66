// A module like the plug-in's as far as the GUI library is concerned: the
// module entry and the GUI initialiser, plus probes that tell a test what
// the initialiser gave the library.
#include "pluginterfaces/base/fplatform.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/platform/platformfactory.h"

#include <string>

extern "C"
{

    // The library's resource folder, valid until the next call.
    SMTG_EXPORT_SYMBOL const char* fenrowProbeResourcePath()
    {
        static std::string path;
        const auto* factory = VSTGUI::getPlatformFactory().asLinuxFactory();
        path = factory ? factory->getResourcePath() : "<no Linux factory>";
        return path.c_str();
    }

    // The module handle the library was initialised with.
    SMTG_EXPORT_SYMBOL void* fenrowProbeInstance()
    {
        const auto* factory = VSTGUI::getPlatformFactory().asLinuxFactory();
        return factory ? factory->getInstance() : nullptr;
    }

} // extern "C"
