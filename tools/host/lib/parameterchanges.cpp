/*
 * Keeps a fixed pool of ParamValueQueue objects made in the constructor, with usedQueues marking
 * how many serve the current block. addParameterData and addChange reuse a parameter's existing
 * queue, while addQueue always takes the next free one. clear only resets the count, so the next
 * block reuses the same objects without allocating.
 */
#include "parameterchanges.h"

namespace FenrowHost
{

using namespace Steinberg;

ParameterChanges::ParameterChanges(int32 maxQueues)
{
    // A zero or negative maximum makes an empty pool, in which every add answers null or false.
    const int32 count = maxQueues > 0 ? maxQueues : 0;
    queues.reserve(static_cast<std::size_t>(count));
    for (int32 i = 0; i < count; ++i)
        queues.push_back(owned(new ParamValueQueue));
}

bool ParameterChanges::addChange(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
    // The interface call needs an index, but it is not used here.
    int32 index = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, index);
    if (queue == nullptr)
        return false;
    int32 pointIndex = 0;
    // addPoint sorts the point in by offset, so changes may be added in any order.
    return queue->addPoint(sampleOffset, value, pointIndex) == kResultOk;
}

ParamValueQueue* ParameterChanges::addQueue(Vst::ParamID id)
{
    // When every pooled queue is in use the request fails rather than growing the vector.
    if (usedQueues >= static_cast<int32>(queues.size()))
        return nullptr;
    // The reset drops the points a reused queue held last block. For example, after clear() the
    // first addQueue(7) takes queues[0], empties it and gives it parameter 7.
    ParamValueQueue* queue = queues[static_cast<std::size_t>(usedQueues++)].get();
    queue->reset(id);
    return queue;
}

ParamValueQueue* ParameterChanges::findQueue(Vst::ParamID id) const
{
    // Only used queues are searched and the first match wins, so a second queue made by addQueue
    // for the same ID is never found here.
    for (int32 i = 0; i < usedQueues; ++i)
    {
        if (queues[static_cast<std::size_t>(i)]->getParameterId() == id)
            return queues[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= usedQueues)
        return nullptr;
    return queues[static_cast<std::size_t>(index)].get();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id,
                                                                     int32& index)
{
    // An existing queue for the ID is returned with its own index, so repeated calls for one
    // parameter share a single queue.
    for (int32 i = 0; i < usedQueues; ++i)
    {
        if (queues[static_cast<std::size_t>(i)]->getParameterId() == id)
        {
            index = i;
            return queues[static_cast<std::size_t>(i)].get();
        }
    }
    ParamValueQueue* queue = addQueue(id);
    if (queue != nullptr)
        index = usedQueues - 1;
    return queue;
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Vst::IParameterChanges::iid))
    {
        addRef();
        *obj = static_cast<Vst::IParameterChanges*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ParameterChanges::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API ParameterChanges::release()
{
    const uint32 remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace FenrowHost
