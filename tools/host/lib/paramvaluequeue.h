// The host's IParamValueQueue: the points of one parameter in one block.
// Its storage is reserved up front, so adding points in the audio thread
// does not allocate until the reserve is used up.
#pragma once

#include <atomic>
#include <vector>

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace FenrowHost
{

class ParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit ParamValueQueue(Steinberg::Vst::ParamID id = 0, Steinberg::int32 reservedPoints = 16);
    virtual ~ParamValueQueue() = default;

    // Starts the queue over for another parameter; keeps the storage.
    void reset(Steinberg::Vst::ParamID id);

    struct Point
    {
        Steinberg::int32 sampleOffset;
        Steinberg::Vst::ParamValue value;
    };
    const std::vector<Point>& points() const { return pointList; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return paramId; }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    // Keeps the points ordered by sample offset; a point at an offset that
    // already has one replaces it.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    Steinberg::Vst::ParamID paramId;
    std::vector<Point> pointList;
    std::atomic<Steinberg::uint32> refCount{1};
};

} // namespace FenrowHost
