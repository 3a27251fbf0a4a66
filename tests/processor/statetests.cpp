// The component state stream and the hand-over of restored settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "parameterchanges.h"
#include "processdatabuilder.h"
#include "processorfixture.h"

namespace FenrowTest
{
namespace
{

using FenrowHost::ParameterChanges;
using FenrowHost::ProcessDataBuilder;
using Karsel::CompSettings;

std::vector<std::int32_t> toInts(const CompSettings& s)
{
    return {3, 61, s.inputStep, s.outputStep, s.mode, s.detector};
}

TEST(StateStream, NewProcessorWritesDefaults)
{
    ProcessorHandle p;
    p.initialize();
    MemoryStream stream;
    ASSERT_EQ(p.component->getState(&stream), kResultOk);
    EXPECT_EQ(stream.getSize(), 24);
    EXPECT_EQ(readInts(stream), (std::vector<std::int32_t>{3, 61, 30, 30, 1, 0}));
    // Little-endian whatever the machine.
    EXPECT_EQ(static_cast<unsigned char>(stream.getData()[0]), 3);
    EXPECT_EQ(static_cast<unsigned char>(stream.getData()[4]), 61);
}

TEST(StateStream, NullStreamsAreRefused)
{
    ProcessorHandle p;
    p.initialize();
    EXPECT_EQ(p.component->getState(nullptr), kResultFalse);
    EXPECT_EQ(p.component->setState(nullptr), kResultFalse);
}

TEST(StateStream, ReaderCases)
{
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case
    {
        std::vector<std::int32_t> stream;
        CompSettings expected;
    };
    const Case cases[] = {
        // Worked examples.
        {{3, 61, 40, 25, 0, 1}, {40, 25, 0, 1}},
        {{3, 61, 75, -5, 7, 5}, {60, 0, 2, 1}},
        {{3, 41, 20, 40, 1, 1}, {30, 60, 1, 1}},
        {{2, 11, 5, 7, 0}, {30, 42, 0, 0}},
        {{2, 8, 3, 3, 2}, {25, 25, 2, 0}},
        {{2, 1, 10, 10, 1}, {30, 30, 1, 0}},
        {{1, 10, 20, 2}, {30, 60, 2, 0}},
        {{3, 61, 40}, {40, 30, 1, 0}},
        {{2}, {30, 30, 1, 0}},
        // Version 1 on the 21-position scale.
        {{1, 7, 0, 1}, {21, 0, 1, 0}},
        // Version 2 steps of 0, negative or 1 mean the 21-position scale.
        {{2, 0, 7, 20, 0}, {21, 60, 0, 0}},
        {{2, -9, 7, 20, 0}, {21, 60, 0, 0}},
        {{2, 1, 7, 20, 0}, {21, 60, 0, 0}},
        // Version 3 with another scale is rescaled; 2 positions: 0 or 60.
        {{3, 2, 1, 0, 2, 0}, {60, 0, 2, 0}},
        // Version 7 is read as 3; versions 0 and -4 as 1.
        {{7, 61, 10, 11, 0, 1}, {10, 11, 0, 1}},
        {{0, 7, 0, 1, 1}, {21, 0, 1, 0}},
        {{-4, 7, 0, 1, 1}, {21, 0, 1, 0}},
        // A version-2 stream has no detector: a fifth field is not read.
        {{2, 61, 1, 2, 0, 1}, {1, 2, 0, 0}},
        // The largest scale.
        {{3, kMax, kMax - 1, (kMax - 1) / 2, 1, 0}, {60, 30, 1, 0}},
        {{3, kMax, kMax, std::numeric_limits<std::int32_t>::min(), 1, 0}, {60, 0, 1, 0}},
        // Mode and detector clamped.
        {{3, 61, 30, 30, -3, -1}, {30, 30, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ProcessorHandle p;
        p.initialize();
        // Start from non-default settings so defaults of missing fields show.
        p.component->setState(streamOf({3, 61, 1, 2, 2, 1}));
        ASSERT_EQ(p.component->setState(streamOf(c.stream)), kResultOk) << c.stream[0];
        EXPECT_EQ(stateOf(*p.component), toInts(c.expected))
            << c.stream[0] << " " << c.stream.size();
        EXPECT_EQ(p.object().getEngine().settings, c.expected);
    }
}

TEST(StateStream, TruncatedStreams)
{
    ProcessorHandle p;
    p.initialize();
    p.component->setState(streamOf({3, 61, 1, 2, 2, 1}));

    // Fewer than four bytes: no version, nothing changes.
    EXPECT_EQ(p.component->setState(streamOf({})), kResultFalse);
    EXPECT_EQ(p.component->setState(streamOf({}, {3, 0, 0})), kResultFalse);
    EXPECT_EQ(stateOf(*p.component), (std::vector<std::int32_t>{3, 61, 1, 2, 2, 1}));

    // Cut inside inputStep: it and all later fields take their defaults.
    EXPECT_EQ(p.component->setState(streamOf({3, 61}, {40, 0})), kResultOk);
    EXPECT_EQ(stateOf(*p.component), (std::vector<std::int32_t>{3, 61, 30, 30, 1, 0}));

    // Cut inside the steps field.
    p.component->setState(streamOf({3, 61, 1, 2, 2, 1}));
    EXPECT_EQ(p.component->setState(streamOf({3}, {61})), kResultOk);
    EXPECT_EQ(stateOf(*p.component), (std::vector<std::int32_t>{3, 61, 30, 30, 1, 0}));

    // Bytes after the last field are not read.
    EXPECT_EQ(p.component->setState(streamOf({3, 61, 5, 6, 2, 1, 99, 98}, {1})), kResultOk);
    EXPECT_EQ(stateOf(*p.component), (std::vector<std::int32_t>{3, 61, 5, 6, 2, 1}));
}

TEST(StateStream, RoundTrip)
{
    ProcessorHandle a;
    a.start();
    ParameterChanges in;
    in.addChange(Karsel::kParamInput, 0, 47.0 / 60.0);
    in.addChange(Karsel::kParamOutput, 0, 3.0 / 60.0);
    in.addChange(Karsel::kParamMode, 0, 1.0);
    in.addChange(Karsel::kParamDetector, 0, 1.0);
    ProcessDataBuilder builder({2}, {2}, 16);
    builder.setInputParameterChanges(&in);
    a.processor->process(builder.build(16));

    auto saved = owned(new MemoryStream);
    ASSERT_EQ(a.component->getState(saved), kResultOk);
    EXPECT_EQ(readInts(*saved), (std::vector<std::int32_t>{3, 61, 47, 3, 2, 1}));

    ProcessorHandle b;
    b.initialize();
    saved->seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(b.component->setState(saved), kResultOk);
    EXPECT_EQ(stateOf(*b.component), readInts(*saved));
}

// A host stream that takes a fixed number of bytes and refuses the rest.
class FullStream : public IBStream
{
public:
    explicit FullStream(int32 capacity) : room(capacity) {}
    tresult PLUGIN_API read(void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead)
            *numBytesRead = 0;
        return kResultFalse;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const int32 n = std::max(0, std::min(numBytes, room - static_cast<int32>(bytes.size())));
        const auto* b = static_cast<const std::uint8_t*>(buffer);
        bytes.insert(bytes.end(), b, b + n);
        if (numBytesWritten)
            *numBytesWritten = n;
        return n == numBytes ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API seek(int64, int32, int64*) override { return kResultFalse; }
    tresult PLUGIN_API tell(int64* pos) override
    {
        if (pos)
            *pos = static_cast<int64>(bytes.size());
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 room;
    std::vector<std::uint8_t> bytes;
};

TEST(StateStream, RefusedWritesStillSucceed)
{
    ProcessorHandle p;
    p.initialize();
    FullStream small(10);
    EXPECT_EQ(p.component->getState(&small), kResultOk);
    ASSERT_EQ(small.bytes.size(), 10u);
    EXPECT_EQ(small.bytes[0], 3);
    EXPECT_EQ(small.bytes[4], 61);
    EXPECT_EQ(small.bytes[8], 30);
}

TEST(StateHandOver, InactiveSetStateReachesTheEngineAtOnce)
{
    // Restored before set-up: the gains start at their targets.
    ProcessorHandle p;
    p.initialize();
    ASSERT_EQ(p.component->setState(streamOf({3, 61, 50, 10, 0, 1})), kResultOk);
    EXPECT_EQ(p.object().getEngine().settings, (CompSettings{50, 10, 0, 1}));
    p.setup(44100.0, 64);
    EXPECT_EQ(p.object().getEngine().inputGain, p.object().getEngine().inputGainTarget);

    // Restored after set-up: the targets move, the gains glide.
    ASSERT_EQ(p.component->setState(streamOf({3, 61, 30, 30, 1, 0})), kResultOk);
    EXPECT_EQ(p.object().getEngine().settings, (CompSettings{30, 30, 1, 0}));
    EXPECT_EQ(p.object().getEngine().inputGainTarget, 1.0f);
    EXPECT_NE(p.object().getEngine().inputGain, 1.0f);
}

TEST(StateHandOver, ActiveSetStateIsTakenAtTheNextProcess)
{
    ProcessorHandle p;
    p.start(44100.0, 64);
    ProcessDataBuilder builder({2}, {2}, 64);

    ASSERT_EQ(p.component->setState(streamOf({3, 61, 50, 10, 0, 1})), kResultOk);
    // getState answers the new settings before any process.
    EXPECT_EQ(stateOf(*p.component), (std::vector<std::int32_t>{3, 61, 50, 10, 0, 1}));
    EXPECT_EQ(p.object().getEngine().settings, (CompSettings{}));

    // Taken even by a block without input changes, and by an early exit.
    p.processor->process(builder.build(0));
    EXPECT_EQ(p.object().getEngine().settings, (CompSettings{50, 10, 0, 1}));

    // A block's own changes apply on top of a state that arrived before it.
    p.component->setState(streamOf({3, 61, 20, 20, 2, 0}));
    ParameterChanges in;
    in.addChange(Karsel::kParamOutput, 0, 1.0);
    builder.setInputParameterChanges(&in);
    p.processor->process(builder.build(64));
    EXPECT_EQ(p.object().getEngine().settings, (CompSettings{20, 60, 2, 0}));
    EXPECT_EQ(stateOf(*p.component), (std::vector<std::int32_t>{3, 61, 20, 60, 2, 0}));
}

TEST(StateHandOver, PendingStateIsTakenOnDeactivation)
{
    ProcessorHandle p;
    p.start(44100.0, 64);
    p.component->setState(streamOf({3, 61, 12, 13, 0, 1}));
    p.component->setActive(false);
    EXPECT_EQ(p.object().getEngine().settings, (CompSettings{12, 13, 0, 1}));
    EXPECT_EQ(stateOf(*p.component), (std::vector<std::int32_t>{3, 61, 12, 13, 0, 1}));
}

TEST(StateHandOver, SetStateResetsNeitherEngineNorMeters)
{
    ProcessorHandle p;
    p.start(44100.0, 256);
    ParameterChanges out;
    ProcessDataBuilder builder({2}, {2}, 256);
    builder.setOutputParameterChanges(&out);
    builder.fillInputs(256, [](int32, int32 i) { return std::sin(0.1f * static_cast<float>(i)); });
    p.processor->process(builder.build(256));
    const float env = p.object().getEngine().envFast;
    ASSERT_GT(env, 0.0f);
    p.component->setState(streamOf({3, 61, 30, 30, 1, 0}));
    p.processor->process(builder.build(0));
    EXPECT_EQ(p.object().getEngine().envFast, env);
}

} // namespace
} // namespace FenrowTest
