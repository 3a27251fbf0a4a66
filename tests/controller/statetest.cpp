// setComponentState: the processor's state stream read into parameter values.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "compsettings.h"
#include "controllertestsupport.h"

namespace ControllerTest
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

double step(int s)
{
    return s / 60.0;
}

// Counts the edits that reach the host: reading a state must send none.
class CountingHandler : public IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return count(); }
    tresult PLUGIN_API performEdit(Vst::ParamID, ParamValue) override { return count(); }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return count(); }
    tresult PLUGIN_API restartComponent(int32) override { return count(); }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IComponentHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The count never deletes the object, which lives as a fixture member; it only answers addRef
    // and release.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    int calls = 0;

private:
    tresult count()
    {
        ++calls;
        return kResultOk;
    }
    uint32 references = 1;
};

// Every test runs with a counting handler installed and the values at kBefore.
class StateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(hosted.initialize(), kResultOk);
        ASSERT_EQ(hosted.controller->setComponentHandler(&handler), kResultOk);
        // kBefore goes through setParamNormalized after the handler is installed, so TearDown also
        // checks that direct sets send no edits.
        setValues(kBefore);
    }
    void TearDown() override { EXPECT_EQ(handler.calls, 0); }

    IEditController& controller() { return *hosted.controller; }

    StateValues values() { return stateValues(controller()); }
    void setValues(const StateValues& v) { setStateValues(controller(), v); }

    tresult read(const std::vector<std::uint8_t>& bytes)
    {
        // readStream copies the bytes and rewinds, so the controller reads from the first byte.
        return controller().setComponentState(readStream(bytes));
    }

    // Distinct from every default, so "left as it was" shows.
    static constexpr StateValues kBefore{10 / 60.0, 50 / 60.0, 0.0, 1.0};

    CountingHandler handler;
    // Declared after handler, so it is destroyed first and the controller terminates while the
    // handler still exists.
    HostedController hosted;
};

void expectValues(const StateValues& actual, const StateValues& expected)
{
    EXPECT_DOUBLE_EQ(actual.input, expected.input);
    EXPECT_DOUBLE_EQ(actual.output, expected.output);
    EXPECT_DOUBLE_EQ(actual.mode, expected.mode);
    EXPECT_DOUBLE_EQ(actual.detector, expected.detector);
}

struct StateCase
{
    const char* name;
    std::vector<std::int32_t> fields;
    StateValues expected;
};

TEST_F(StateTest, CompleteStreamsOfEveryVersionSetAllFourParameters)
{
    // With this count, maxSteps - 1 maps to 60 and half of it to exactly 30, though the product
    // with 60 does not fit in 32 bits.
    const std::int32_t maxSteps = std::numeric_limits<std::int32_t>::max();
    // The layouts are {version, steps, input, output, mode, detector} from version 3, without the
    // detector in version 2, and {version, input, output, mode} below 2. Gains on another scale
    // become k × 60 / (steps - 1), truncated: 41 steps and 20 give 30, 11 steps and 7 give 42, and
    // 8 steps and 3 give 25. A count below 2 falls back to the legacy scale, where 7 reads as step
    // 21 and 20 as the top.
    const std::vector<StateCase> cases = {
        {"v3", {3, 61, 45, 30, 2, 1}, {0.75, 0.5, 1.0, 1.0}},
        {"v3 other values", {3, 61, 40, 25, 0, 1}, {step(40), step(25), 0.0, 1.0}},
        {"v3 clamped", {3, 61, 75, -5, 7, 5}, {1.0, 0.0, 1.0, 1.0}},
        {"v3 clamped low", {3, 61, 70, -5, -1, -1}, {1.0, 0.0, 0.0, 0.0}},
        {"v3 rescaled", {3, 41, 20, 40, 1, 1}, {0.5, 1.0, 0.5, 1.0}},
        {"v3 largest scale",
         {3, maxSteps, maxSteps - 1, (maxSteps - 1) / 2, 2, 0},
         {1.0, 0.5, 1.0, 0.0}},
        {"v7 read as v3", {7, 61, 45, 30, 2, 1}, {0.75, 0.5, 1.0, 1.0}},
        {"v3 trailing bytes ignored", {3, 61, 45, 30, 2, 1, 99, 99}, {0.75, 0.5, 1.0, 1.0}},
        {"v2 truncating rescale", {2, 41, 3, 40, 1}, {step(4), 1.0, 0.5, 0.0}},
        {"v2", {2, 11, 5, 7, 0}, {0.5, step(42), 0.0, 0.0}},
        {"v2 eight steps", {2, 8, 3, 3, 2}, {step(25), step(25), 1.0, 0.0}},
        {"v2 steps 61 only clamps", {2, 61, 70, -5, 1}, {1.0, 0.0, 0.5, 0.0}},
        {"v2 steps 1 is legacy", {2, 1, 10, 20, 1}, {0.5, 1.0, 0.5, 0.0}},
        {"v2 steps 0 is legacy", {2, 0, 10, 20, 1}, {0.5, 1.0, 0.5, 0.0}},
        {"v2 negative steps is legacy", {2, -61, 7, 0, 1}, {step(21), 0.0, 0.5, 0.0}},
        {"v1", {1, 10, 20, 0}, {0.5, 1.0, 0.0, 0.0}},
        {"v1 spread in threes", {1, 7, 0, 1}, {step(21), 0.0, 0.5, 0.0}},
        {"v1 clamped", {1, 25, -3, 2}, {1.0, 0.0, 1.0, 0.0}},
        {"v0 read as v1", {0, 10, 20, 2}, {0.5, 1.0, 1.0, 0.0}},
        {"v-4 read as v1", {-4, 7, 0, 1}, {step(21), 0.0, 0.5, 0.0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from kBefore, because the previous case changed the values.
        setValues(kBefore);
        EXPECT_EQ(read(stateBytes(c.fields)), kResultOk);
        expectValues(values(), c.expected);
    }
}

TEST_F(StateTest, TruncatedStreamsLeaveMissingFieldsAsTheyWere)
{
    const StateValues b = kBefore;
    // Keeps extraBytes of the last field: cut({3, 61, 40}, 2) is 10 bytes, holding the version,
    // the steps and half of input.
    auto cut = [](std::vector<std::int32_t> fields, int extraBytes)
    {
        auto bytes = stateBytes(fields);
        bytes.resize(bytes.size() - 4 + static_cast<std::size_t>(extraBytes));
        return bytes;
    };
    // A field cut short counts as missing; versions below 3 still set the detector to Main, even
    // when cut before any gain.
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        StateValues expected;
    } cases[] = {
        {"v3 ends after mode",
         stateBytes({3, 61, 40, 25, 2}),
         {step(40), step(25), 1.0, b.detector}},
        {"v3 cut inside detector",
         cut({3, 61, 40, 25, 2, 0}, 3),
         {step(40), step(25), 1.0, b.detector}},
        {"v3 ends after input", stateBytes({3, 61, 40}), {step(40), b.output, b.mode, b.detector}},
        {"v3 cut inside input", cut({3, 61, 40}, 2), b},
        {"v3 only the version", stateBytes({3}), b},
        {"v3 cut inside steps", cut({3, 61}, 1), b},
        {"v9 ends after output", stateBytes({9, 61, 0, 60}), {0.0, 1.0, b.mode, b.detector}},
        {"v2 ends after output", stateBytes({2, 61, 40, 25}), {step(40), step(25), b.mode, 0.0}},
        {"v2 cut inside input", cut({2, 61, 40}, 2), {b.input, b.output, b.mode, 0.0}},
        {"v2 only the version", stateBytes({2}), {b.input, b.output, b.mode, 0.0}},
        {"v2 steps missing", cut({2, 41}, 3), {b.input, b.output, b.mode, 0.0}},
        {"v1 only the version", stateBytes({1}), {b.input, b.output, b.mode, 0.0}},
        {"v1 ends after input", stateBytes({1, 20}), {1.0, b.output, b.mode, 0.0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        setValues(kBefore);
        EXPECT_EQ(read(c.bytes), kResultOk);
        expectValues(values(), c.expected);
    }
}

TEST_F(StateTest, StreamsWithoutAVersionAreRefusedAndChangeNothing)
{
    // 0 to 3 bytes can't hold the version field, so each is refused and nothing changes.
    for (std::size_t length = 0; length < 4; ++length)
    {
        SCOPED_TRACE(length);
        EXPECT_EQ(read(std::vector<std::uint8_t>(length, 0x02)), kResultFalse);
        expectValues(values(), kBefore);
    }
    // A null stream is refused in the same way.
    EXPECT_EQ(controller().setComponentState(nullptr), kResultFalse);
    expectValues(values(), kBefore);
}

TEST_F(StateTest, ControllerStateIsNeitherReadNorWritten)
{
    auto stream = readStream(stateBytes({3, 61, 45, 30, 2, 1}));
    // The position starts mid-stream, so any read or write by the controller would move it.
    stream->seek(8, IBStream::kIBSeekSet, nullptr);
    // setState and getState both succeed while leaving the stream's position and size and the
    // parameter values as they were.
    EXPECT_EQ(controller().setState(stream), kResultOk);
    EXPECT_EQ(controller().getState(stream), kResultOk);
    int64 position = -1;
    stream->tell(&position);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(stream->getSize(), 24);
    expectValues(values(), kBefore);

    auto empty = readStream({});
    EXPECT_EQ(controller().getState(empty), kResultOk);
    EXPECT_EQ(empty->getSize(), 0);
    // Null streams get kResultOk too.
    EXPECT_EQ(controller().setState(nullptr), kResultOk);
    EXPECT_EQ(controller().getState(nullptr), kResultOk);
}

} // namespace
} // namespace ControllerTest
