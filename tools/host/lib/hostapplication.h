// The host's own IHostApplication: the context every component gets in
// initialize. Unlike the SDK's sample class it counts its references and
// answers only the interfaces it has.
#pragma once

#include <atomic>

#include "pluginterfaces/vst/ivsthostapplication.h"

namespace FenrowHost {

class HostApplication : public Steinberg::Vst::IHostApplication
{
public:
    HostApplication() = default;
    virtual ~HostApplication() = default;

    // Makes a new object with one reference, owned by the caller.
    static HostApplication* create() { return new HostApplication; }

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    std::atomic<Steinberg::uint32> refCount{1};
};

} // namespace FenrowHost
