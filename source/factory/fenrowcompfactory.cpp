// The module's face towards the host: GetPluginFactory with the vendor
// information and the two classes, the processor and its edit controller.
#include <cstring>
#include <new>

#include "fenrowcompcontroller.h"
#include "fenrowcompids.h"
#include "fenrowcompprocessor.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"
#include "public.sdk/source/main/pluginfactory.h"

namespace Karsel
{
namespace
{

constexpr const char* kVendorUrl = "https://www.fenrow.example";
constexpr const char* kVendorEmail = "mailto:info@fenrow.example";

const Steinberg::PFactoryInfo& factoryInfo()
{
    static const Steinberg::PFactoryInfo info(kVendorName, kVendorUrl, kVendorEmail,
                                              Steinberg::PFactoryInfo::kUnicode);
    return info;
}

// Built the first time a factory is made and kept for the module's life, so
// every later factory registers the very same records.
const Steinberg::PClassInfo2& processorClass()
{
    static const Steinberg::PClassInfo2 info(
        kProcessorUID.toTUID(), Steinberg::PClassInfo::kManyInstances, kVstAudioEffectClass,
        kProcessorClassName, Steinberg::Vst::kDistributable, Steinberg::Vst::PlugType::kFxDynamics,
        nullptr, kVersionString, kVstVersionString);
    return info;
}

const Steinberg::PClassInfo2& controllerClass()
{
    static const Steinberg::PClassInfo2 info(kControllerUID.toTUID(),
                                             Steinberg::PClassInfo::kManyInstances,
                                             kVstComponentControllerClass, kControllerClassName, 0,
                                             nullptr, nullptr, kVersionString, kVstVersionString);
    return info;
}

} // namespace
} // namespace Karsel

// Hosts call this from one thread at a time (the factory pointer takes no
// lock); every returned reference belongs to the caller.
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using namespace Steinberg;
    if (gPluginFactory != nullptr)
    {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    auto* factory = new (std::nothrow) CPluginFactory(Karsel::factoryInfo());
    if (factory == nullptr)
        return nullptr;
    gPluginFactory = factory;
    // A refused registration leaves the factory with the classes it has.
    factory->registerClass(&Karsel::processorClass(), Karsel::FenrowCompProcessor::createInstance,
                           nullptr);
    factory->registerClass(&Karsel::controllerClass(), Karsel::FenrowCompController::createInstance,
                           nullptr);
    return factory;
}
