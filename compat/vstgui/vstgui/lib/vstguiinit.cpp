#include "vstguiinit.h"
#include "cfont.h"
#if defined(_WIN32)
#include "platform/win32/win32factory.h"
#else
#include "platform/linux/linuxfactory.h"
#endif
#include <memory>

namespace VSTGUI
{
namespace
{

#if defined(_WIN32)
using PlatformFactory = Win32Factory;
#else
using PlatformFactory = LinuxFactory;
#endif

std::unique_ptr<PlatformFactory>& factoryInstance()
{
    static std::unique_ptr<PlatformFactory> instance;
    return instance;
}

} // namespace

void init(PlatformInstanceHandle instance)
{
    factoryInstance() = std::make_unique<PlatformFactory>(instance);
}

void exit()
{
    CFontDesc::cleanup();
    factoryInstance().reset();
}

const IPlatformFactory& getPlatformFactory()
{
    // Views may be built before init in tools and tests: a factory without a
    // module handle serves them.
    auto& instance = factoryInstance();
    if (!instance)
        instance = std::make_unique<PlatformFactory>(nullptr);
    return *instance;
}

} // namespace VSTGUI
