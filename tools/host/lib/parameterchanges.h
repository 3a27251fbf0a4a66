// The host's IParameterChanges: the parameter queues of one block, either
// the changes the host sends in or the ones a processor sends out. Queues are
// made once, up to a fixed number, and reused block after block, so the
// audio path allocates nothing; when all are taken addParameterData answers
// null, as a host with a fixed pool does.
#pragma once

#include <atomic>
#include <vector>

#include "paramvaluequeue.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace FenrowHost
{

class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    explicit ParameterChanges(Steinberg::int32 maxQueues = 64);
    virtual ~ParameterChanges() = default;

    // Empties every queue for the next block; keeps the storage.
    void clear() { usedQueues = 0; }

    // Host side: one more point for a parameter (its queue made if needed).
    // False when no queue is left.
    bool addChange(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
                   Steinberg::Vst::ParamValue value);
    // Host side: a new queue even when the parameter has one already (hosts
    // may send two); null when no queue is left.
    ParamValueQueue* addQueue(Steinberg::Vst::ParamID id);
    // The queue of a parameter in this block, or null.
    ParamValueQueue* findQueue(Steinberg::Vst::ParamID id) const;

    Steinberg::int32 PLUGIN_API getParameterCount() override { return usedQueues; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    std::vector<Steinberg::IPtr<ParamValueQueue>> queues;
    Steinberg::int32 usedQueues = 0;
    std::atomic<Steinberg::uint32> refCount{1};
};

} // namespace FenrowHost
