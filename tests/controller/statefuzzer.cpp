// Feeds arbitrary bytes to setComponentState and checks the parameters
// against a plain reading of the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compsettings.h"
#include "compstate.h"
#include "controllertestsupport.h"

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

using ControllerTest::StateValues;

// Fields as little-endian int32s at fixed offsets; a missing field keeps the
// value from before.
StateValues referenceReading(const std::uint8_t* data, std::size_t size, const StateValues& before)
{
    // Only whole 4-byte groups become fields; a trailing partial group is dropped, like a missing
    // field.
    std::vector<std::int32_t> fields;
    for (std::size_t offset = 0; offset + 4 <= size; offset += 4)
        fields.push_back(static_cast<std::int32_t>(
            std::uint32_t(data[offset]) | std::uint32_t(data[offset + 1]) << 8 |
            std::uint32_t(data[offset + 2]) << 16 | std::uint32_t(data[offset + 3]) << 24));
    StateValues result = before;
    // Only called with at least 4 bytes, so fields[0] exists.
    const std::int32_t version = fields[0];
    std::size_t next = 1;
    std::int32_t steps = Karsel::kLegacyGainSteps;
    // Version 2 and up carry a step count as field 1. A count below 2 keeps the legacy scale, and
    // the slot is skipped even when missing.
    if (version >= 2)
    {
        if (next < fields.size() && fields[next] >= 2)
            steps = fields[next];
        ++next;
    }
    auto gain = [&](double& target)
    {
        if (next < fields.size())
        {
            // Clamped to 0..steps-1 and computed in 64 bits, because k × 60 overflows 32 bits with
            // counts near 2^31. The rescale truncates: 41 steps and k = 3 give 180 / 40 = 4.
            const std::int64_t k = std::min<std::int64_t>(std::max(fields[next], 0), steps - 1);
            target = (steps == 61 ? k : k * 60 / (steps - 1)) / 60.0;
        }
        ++next;
    };
    gain(result.input);
    gain(result.output);
    if (next < fields.size())
        result.mode = std::min(std::max(fields[next], 0), 2) * 0.5;
    ++next;
    // Below version 3 there is no detector field and it resets to Main (0.0); from version 3 on, a
    // missing field keeps the old value.
    if (version < 3)
        result.detector = 0.0;
    else if (next < fields.size())
        result.detector = std::min(std::max(fields[next], 0), 1);
    return result;
}

void check(bool condition)
{
    // abort is how a failure reaches the fuzzer, which then keeps the input.
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One controller is kept for all inputs; its values are reset before each input.
    static ControllerTest::HostedController hosted;
    static const bool initialized = hosted.initialize() == kResultOk;
    check(initialized);
    IEditController& controller = *hosted.controller;

    // A start that differs from every default, so kept values show.
    const StateValues before{7 / 60.0, 53 / 60.0, 0.0, 1.0};
    ControllerTest::setStateValues(controller, before);

    MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<TSize>(size));
    const tresult result = controller.setComponentState(&stream);

    const StateValues actual = ControllerTest::stateValues(controller);
    // Fewer than 4 bytes hold no version, so the read must be refused and change nothing.
    if (size < 4)
    {
        check(result == kResultFalse);
        check(actual.input == before.input && actual.output == before.output &&
              actual.mode == before.mode && actual.detector == before.detector);
        return 0;
    }
    // Any longer input must be accepted, however odd its fields.
    check(result == kResultOk);
    const StateValues expected = referenceReading(data, size, before);
    // An exact comparison: the controller must give the same doubles as the reference.
    check(actual.input == expected.input);
    check(actual.output == expected.output);
    check(actual.mode == expected.mode);
    check(actual.detector == expected.detector);
    return 0;
}
