/*
 * Gathers the controller's parameter edits behind a mutex so that the host can take them as one
 * batch, counts the edit gestures still open, and keeps the last restart flags. Its lifetime
 * follows FUnknown reference counting and starts at one reference.
 */
#include "componenthandler.h"

#include <algorithm>

namespace FenrowHost
{

using namespace Steinberg;

std::vector<ComponentHandler::Edit> ComponentHandler::takePendingEdits()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Edit> edits;
    // The swap hands over the whole list and leaves pending empty, with the lock held only
    // briefly.
    edits.swap(pending);
    return edits;
}

void ComponentHandler::addEdit(Vst::ParamID id, Vst::ParamValue value)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto same = std::find_if(pending.begin(), pending.end(),
                             [id](const Edit& edit) { return edit.first == id; });
    // For example, performEdit(5, 0.2) followed by performEdit(5, 0.7) leaves a single entry (5,
    // 0.7), in the place of the first edit.
    if (same != pending.end())
        same->second = value;
    else
        pending.emplace_back(id, value);
}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID)
{
    ++editDepth;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    // A value outside 0..1 (or not a number) is no valid normalised value.
    if (!(valueNormalized >= 0.0 && valueNormalized <= 1.0))
        return kInvalidArgument;
    addEdit(id, valueNormalized);
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID)
{
    // An endEdit without a matching beginEdit leaves the count at zero.
    if (editDepth > 0)
        --editDepth;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
    lastRestartFlags = flags;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid))
    {
        // The reference handed out through obj belongs to the caller, who must release it.
        addRef();
        *obj = static_cast<Vst::IComponentHandler*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ComponentHandler::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API ComponentHandler::release()
{
    const uint32 remaining = --refCount;
    // The last release deletes the object, so nothing may touch it after that.
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace FenrowHost
