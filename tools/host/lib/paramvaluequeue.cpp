/*
 * Holds one parameter's points as a vector kept sorted by sample offset. addPoint inserts or
 * replaces a point in place, and getPoint reads by index. reset reuses the vector's capacity for
 * another parameter, and the object deletes itself when its last reference is released.
 */
#include "paramvaluequeue.h"

namespace FenrowHost
{

using namespace Steinberg;

ParamValueQueue::ParamValueQueue(Vst::ParamID id, int32 reservedPoints) : paramId(id)
{
    // At least one slot is reserved, even for a zero or negative request.
    pointList.reserve(static_cast<std::size_t>(reservedPoints > 0 ? reservedPoints : 1));
}

void ParamValueQueue::reset(Vst::ParamID id)
{
    paramId = id;
    pointList.clear();
}

int32 PLUGIN_API ParamValueQueue::getPointCount()
{
    return static_cast<int32>(pointList.size());
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset,
                                             Vst::ParamValue& value)
{
    // An out-of-range index answers kResultFalse and leaves both outputs untouched.
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    const Point& point = pointList[static_cast<std::size_t>(index)];
    sampleOffset = point.sampleOffset;
    value = point.value;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value,
                                             int32& index)
{
    std::size_t position = 0;
    // Scans linearly for the first point at or after the new offset. With points at 0 and 64, a
    // new point at 32 stops at position 1.
    while (position < pointList.size() && pointList[position].sampleOffset < sampleOffset)
        ++position;
    // An equal offset overwrites the value and keeps the count. Otherwise insertion shifts later
    // points up, which allocates once the reserve is full.
    if (position < pointList.size() && pointList[position].sampleOffset == sampleOffset)
        pointList[position].value = value;
    else
        pointList.insert(pointList.begin() + static_cast<std::ptrdiff_t>(position),
                         Point{sampleOffset, value});
    // The index reported is where the point now sits; an insertion moves the indices of later
    // points up by one.
    index = static_cast<int32>(position);
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Vst::IParamValueQueue::iid))
    {
        addRef();
        *obj = static_cast<Vst::IParamValueQueue*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ParamValueQueue::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API ParamValueQueue::release()
{
    const uint32 remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace FenrowHost
