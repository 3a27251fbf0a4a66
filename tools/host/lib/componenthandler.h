// The host's IComponentHandler: the controller reports the user's edits
// here; the host hands them to the processor as input parameter changes of
// the next process call, as a DAW does.
#pragma once

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace FenrowHost
{

class ComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    using Edit = std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>;

    // Makes a new object with one reference, owned by the caller.
    static ComponentHandler* create() { return new ComponentHandler; }

    // The edits performed since the last call, oldest first; the editor may
    // run on another thread than process.
    std::vector<Edit> takePendingEdits();
    // The same parameter edited twice keeps only its newest value.
    void addEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);

    int openEdits() const { return editDepth; }
    Steinberg::int32 restartFlags() const { return lastRestartFlags; }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    ComponentHandler() = default;
    virtual ~ComponentHandler() = default;

    std::mutex mutex;
    std::vector<Edit> pending;
    std::atomic<int> editDepth{0};
    std::atomic<Steinberg::int32> lastRestartFlags{0};
    std::atomic<Steinberg::uint32> refCount{1};
};

} // namespace FenrowHost
