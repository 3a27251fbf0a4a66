#include "vstguiinit.h"
#include "cfont.h"
#include "platform/linux/linuxfactory.h"
#include <memory>

namespace VSTGUI
{
namespace
{

std::unique_ptr<LinuxFactory>& factoryInstance()
{
    static std::unique_ptr<LinuxFactory> instance;
    return instance;
}

} // namespace

void init(PlatformInstanceHandle instance)
{
    factoryInstance() = std::make_unique<LinuxFactory>(instance);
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
        instance = std::make_unique<LinuxFactory>(nullptr);
    return *instance;
}

} // namespace VSTGUI
