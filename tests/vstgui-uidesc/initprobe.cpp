// A module like the plug-in's as far as the GUI library is concerned: the
// module entry and the GUI initialiser, plus probes that tell a test what
// the initialiser gave the library.
#include "pluginterfaces/base/fplatform.h"
#include "vstgui/lib/platform/platformfactory.h"
#if SMTG_OS_WINDOWS
#include "vstgui/lib/platform/win32/win32factory.h"
#else
#include "vstgui/lib/platform/linux/linuxfactory.h"
#endif

#include <string>

extern "C"
{

    // The library's resource folder, valid until the next call.
    SMTG_EXPORT_SYMBOL const char* fenrowProbeResourcePath()
    {
        static std::string path;
#if SMTG_OS_WINDOWS
        const auto* factory = VSTGUI::getPlatformFactory().asWin32Factory();
        path = factory ? factory->getResourceBasePath().value_or("").getString()
                       : "<no Win32 factory>";
#else
        const auto* factory = VSTGUI::getPlatformFactory().asLinuxFactory();
        path = factory ? factory->getResourcePath() : "<no Linux factory>";
#endif
        return path.c_str();
    }

    // The module handle the library was initialised with.
    SMTG_EXPORT_SYMBOL void* fenrowProbeInstance()
    {
#if SMTG_OS_WINDOWS
        const auto* factory = VSTGUI::getPlatformFactory().asWin32Factory();
#else
        const auto* factory = VSTGUI::getPlatformFactory().asLinuxFactory();
#endif
        return factory ? factory->getInstance() : nullptr;
    }

} // extern "C"
