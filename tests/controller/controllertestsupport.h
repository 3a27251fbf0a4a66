// Host-side helpers for the controller tests and fuzzers: a controller made
// through its create function and initialised with a real host context, text
// conversion and state streams built from little-endian fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/source/fobject.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"

#include "compsettings.h"
#include "fenrowcompcontroller.h"
#include "hostapplication.h"

namespace ControllerTest
{

using Steinberg::IPtr;
using Steinberg::Vst::IEditController;

// A controller as a host holds it: through IEditController, initialised with
// the host's application object.
struct HostedController
{
    IPtr<FenrowHost::HostApplication> host;
    IPtr<IEditController> controller;

    HostedController() : host(Steinberg::owned(FenrowHost::HostApplication::create()))
    {
        // As a factory hands it out: one reference, asked for its interface.
        const auto created =
            Steinberg::owned(Karsel::FenrowCompController::createInstance(nullptr));
        controller = Steinberg::FUnknownPtr<IEditController>(created);
    }
    Steinberg::tresult initialize() { return controller->initialize(host.get()); }
    ~HostedController()
    {
        if (controller)
            controller->terminate();
    }
};

// The four parameters a saved state carries, as normalised values.
struct StateValues
{
    double input, output, mode, detector;
};

inline StateValues stateValues(IEditController& controller)
{
    return {controller.getParamNormalized(Karsel::kParamInput),
            controller.getParamNormalized(Karsel::kParamOutput),
            controller.getParamNormalized(Karsel::kParamMode),
            controller.getParamNormalized(Karsel::kParamDetector)};
}

inline void setStateValues(IEditController& controller, const StateValues& values)
{
    controller.setParamNormalized(Karsel::kParamInput, values.input);
    controller.setParamNormalized(Karsel::kParamOutput, values.output);
    controller.setParamNormalized(Karsel::kParamMode, values.mode);
    controller.setParamNormalized(Karsel::kParamDetector, values.detector);
}

inline std::string toAscii(const Steinberg::Vst::TChar* text)
{
    std::string result;
    for (; *text; ++text)
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    return result;
}

inline void appendInt32(std::vector<std::uint8_t>& bytes, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(u >> shift));
}

inline std::vector<std::uint8_t> stateBytes(const std::vector<std::int32_t>& fields)
{
    std::vector<std::uint8_t> bytes;
    for (const auto field : fields)
        appendInt32(bytes, field);
    return bytes;
}

// A stream that reads the given bytes (copied, so the stream owns them).
inline IPtr<Steinberg::MemoryStream> readStream(const std::vector<std::uint8_t>& bytes)
{
    auto stream = Steinberg::owned(new Steinberg::MemoryStream);
    if (!bytes.empty())
    {
        stream->write(const_cast<std::uint8_t*>(bytes.data()),
                      static_cast<Steinberg::int32>(bytes.size()), nullptr);
        stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    }
    return stream;
}

} // namespace ControllerTest
