// Drives a FenrowCompProcessor through its VST3 interfaces, as a host does:
// created by its create function, initialised with a real host context,
// arranged, set up and activated.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "fenrowcompids.h"
#include "fenrowcompprocessor.h"
#include "hostapplication.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/common/memorystream.h"

namespace FenrowTest
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// The object's answer to queryInterface for T, or null.
template <typename T> IPtr<T> queryAs(FUnknown* object)
{
    // queryInterface hands back a reference already counted, so owned adopts it without a further
    // addRef. A null object or a failed query gives a null pointer.
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(T::iid, &result) != kResultOk)
        return nullptr;
    return owned(static_cast<T*>(result));
}

// Members are initialized in declaration order. component's initializer queries processor, so
// processor must stay declared first.
struct ProcessorHandle
{
    IPtr<IAudioProcessor> processor;
    IPtr<IComponent> component;
    IPtr<FenrowHost::HostApplication> host;

    // The instance is created with a null context and viewed through its IAudioProcessor base. The
    // host context is created separately and passed only at initialize.
    ProcessorHandle()
        : processor(owned(
              static_cast<IAudioProcessor*>(Karsel::FenrowCompProcessor::createInstance(nullptr)))),
          component(queryAs<IComponent>(processor)),
          host(owned(FenrowHost::HostApplication::create()))
    {
    }

    ~ProcessorHandle()
    {
        // Deactivates and terminates in host order before the smart pointers release the object.
        // It is skipped when the component interface could not be obtained.
        if (component)
        {
            component->setActive(false);
            component->terminate();
        }
    }

    // The concrete object, for the checks a host cannot make.
    Karsel::FenrowCompProcessor& object()
    {
        // Valid only because the processor pointer came from a FenrowCompProcessor created above.
        return *static_cast<Karsel::FenrowCompProcessor*>(processor.get());
    }

    tresult initialize() { return component->initialize(host); }

    // One main input and one output. The sidechain bus is not part of this request.
    tresult arrange(SpeakerArrangement in, SpeakerArrangement out)
    {
        SpeakerArrangement ins[1] = {in};
        SpeakerArrangement outs[1] = {out};
        return processor->setBusArrangements(ins, 1, outs, 1);
    }

    // Main input, sidechain input and output in one request.
    tresult arrange(SpeakerArrangement in, SpeakerArrangement sidechain, SpeakerArrangement out)
    {
        SpeakerArrangement ins[2] = {in, sidechain};
        SpeakerArrangement outs[1] = {out};
        return processor->setBusArrangements(ins, 2, outs, 1);
    }

    tresult setup(double sampleRate, int32 maxBlock, int32 sampleSize = kSample32)
    {
        // Fields in ProcessSetup order: process mode, symbolic sample size, maximum block size,
        // sample rate.
        ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
        return processor->setupProcessing(setup);
    }

    // initialize, stereo arrangement, set-up and activation in one go.
    void start(double sampleRate = 44100.0, int32 maxBlock = 512)
    {
        // Follows the host order: initialize, arrangement, set-up, then activation. Return values
        // are not checked here.
        initialize();
        arrange(SpeakerArr::kStereo, SpeakerArr::kStereo);
        setup(sampleRate, maxBlock);
        component->setActive(true);
    }
};

inline std::vector<std::int32_t> readInts(MemoryStream& stream)
{
    // Trailing bytes past a multiple of 4 are dropped. The copy reads the bytes in the machine's
    // own byte order.
    std::vector<std::int32_t> values(static_cast<std::size_t>(stream.getSize()) / 4);
    std::memcpy(values.data(), stream.getData(), values.size() * 4);
    return values;
}

// A stream holding the given little-endian 32-bit integers, then extra bytes.
inline IPtr<MemoryStream> streamOf(const std::vector<std::int32_t>& values,
                                   const std::vector<std::uint8_t>& extra = {})
{
    auto stream = owned(new MemoryStream);
    int32 written = 0;
    for (std::int32_t v : values)
    {
        const std::uint32_t u = static_cast<std::uint32_t>(v);
        // Low byte first, so the stream holds each value little-endian whatever the machine's
        // order.
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
        stream->write(const_cast<std::uint8_t*>(bytes), 4, &written);
    }
    if (!extra.empty())
        stream->write(const_cast<std::uint8_t*>(extra.data()), static_cast<int32>(extra.size()),
                      &written);
    // Rewound so the component reading the stream starts at the first value.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return stream;
}

inline std::vector<std::int32_t> stateOf(IComponent& component)
{
    MemoryStream stream;
    // Returns whatever getState wrote, read as 32-bit integers; the result code is not checked.
    component.getState(&stream);
    return readInts(stream);
}

} // namespace FenrowTest
