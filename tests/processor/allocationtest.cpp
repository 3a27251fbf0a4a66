// Heap use of the audio path, counted by replacing the global allocation
// functions of this test program. The same hook makes allocations fail on
// demand, to see that no exception leaves the component and no audio is
// dropped when memory runs out.
#include <gtest/gtest.h>

#include <limits>

#include "allocationhook.h"
#include "compressorengine.h"
#include "meterlaw.h"
#include "parameterchanges.h"
#include "processdatabuilder.h"
#include "processorfixture.h"

namespace FenrowTest
{
namespace
{

using FenrowHost::ParameterChanges;
using FenrowHost::ProcessDataBuilder;
using Karsel::CompressorEngine;
using Karsel::Test::AllocationCounter;
using Karsel::Test::FailAllocationsAbove;

// Test input by channel and sample index: channel 0 at amplitude 0.7, other channels at 0.3, each
// channel's phase shifted by 5 samples per channel number.
float signal(int32 ch, int32 i)
{
    return (ch == 0 ? 0.7f : 0.3f) * std::sin(0.021f * static_cast<float>(i + ch * 5));
}

TEST(ProcessorAllocations, SteadyStateProcessAllocatesNothing)
{
    struct Layout
    {
        SpeakerArrangement in;
        SpeakerArrangement out;
        bool sidechain;
    };
    // Every mono/stereo combination of main input and output appears; the two sidechain layouts
    // add a stereo second input bus.
    const Layout layouts[] = {{SpeakerArr::kStereo, SpeakerArr::kStereo, false},
                              {SpeakerArr::kMono, SpeakerArr::kStereo, false},
                              {SpeakerArr::kStereo, SpeakerArr::kMono, true},
                              {SpeakerArr::kMono, SpeakerArr::kMono, true}};
    for (const Layout& layout : layouts)
    {
        ProcessorHandle p;
        p.initialize();
        if (layout.sidechain)
            p.arrange(layout.in, SpeakerArr::kStereo, layout.out);
        else
            p.arrange(layout.in, layout.out);
        p.setup(44100.0, 512);
        p.component->setActive(true);

        const int32 inChannels = layout.in == SpeakerArr::kMono ? 1 : 2;
        const int32 outChannels = layout.out == SpeakerArr::kMono ? 1 : 2;
        // One entry per input bus giving its channel count; sidechain layouts add a 2-channel bus.
        ProcessDataBuilder builder(layout.sidechain ? std::vector<int32>{inChannels, 2}
                                                    : std::vector<int32>{inChannels},
                                   {outChannels}, 512);
        ParameterChanges in;
        ParameterChanges out;
        builder.setInputParameterChanges(&in);
        builder.setOutputParameterChanges(&out);

        // Created after set-up and activation, so only allocations made inside the process loop
        // are counted.
        const AllocationCounter allocations;
        for (int block = 0; block < 200; ++block)
        {
            in.clear();
            out.clear();
            // A change every block, the detector flipping, meters moving.
            in.addChange(Karsel::kParamInput, 0, (block % 61) / 60.0);
            in.addChange(Karsel::kParamMode, 0, (block % 3) * 0.5);
            in.addChange(Karsel::kParamDetector, 0, block % 2);
            builder.fillInputs(512,
                               [block](int32 ch, int32 i) { return signal(ch, i + block * 512); });
            // Every fifth block is 100 samples instead of 512, so shorter blocks are covered too.
            p.processor->process(builder.build(block % 5 == 0 ? 100 : 512));
        }
        EXPECT_EQ(allocations.count(), 0) << layout.in << " " << layout.out;
    }
}

TEST(ProcessorAllocations, SetupThatRunsOutOfMemoryIsRefused)
{
    ProcessorHandle p;
    p.initialize();
    p.arrange(SpeakerArr::kStereo, SpeakerArr::kStereo);
    {
        // Allocations fail only while the guard lives, up to the closing brace; the largest
        // possible maximum block makes set-up's growth fail, and the call must answer
        // kResultFalse.
        FailAllocationsAbove guard(1 << 20);
        EXPECT_EQ(p.setup(44100.0, std::numeric_limits<int32>::max()), kResultFalse);
    }
    // Still whole: a normal block is processed.
    p.component->setActive(true);
    ProcessDataBuilder builder({2}, {2}, 256);
    builder.fillInputs(256, signal);
    EXPECT_EQ(p.processor->process(builder.build(256)), kResultOk);
    // A fresh engine prepared with no maximum block and fed the same input gives the reference;
    // the processor's output must equal it sample for sample.
    CompressorEngine reference;
    reference.prepare(44100.0, 0);
    std::vector<float> l(256), r(256);
    reference.processBlock(builder.input(0, 0), builder.input(0, 1), l.data(), r.data(), 256,
                           nullptr, nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(builder.output(0, 0)[i], l[static_cast<std::size_t>(i)]);

    // A later set-up that fits works again.
    EXPECT_EQ(p.setup(44100.0, 512), kResultOk);
    // The scratch now has room for 512 samples.
    EXPECT_EQ(p.object().getScratch().inputRight.size(), 512u);
}

// A block too long for the scratch arrays whose growth fails is processed
// in pieces, with the same samples and output meters as in one piece.
TEST(ProcessorAllocations, BlockIsChunkedWhenScratchCannotGrow)
{
    struct Case
    {
        int32 maxBlock; // 0: the first set-up failed, no scratch at all
        int32 block;
    };
    // {64, 1000} takes many pieces, {0, 1000} starts with no scratch at all, and {64, 130} leaves
    // a 2-sample remainder after two 64-sample pieces.
    for (const Case c : {Case{64, 1000}, Case{0, 1000}, Case{64, 130}})
    {
        ProcessorHandle p;
        p.initialize();
        p.arrange(SpeakerArr::kMono, SpeakerArr::kMono);
        if (c.maxBlock > 0)
            p.setup(44100.0, c.maxBlock);
        else
        {
            FailAllocationsAbove guard(1 << 20);
            ASSERT_EQ(p.setup(44100.0, std::numeric_limits<int32>::max()), kResultFalse);
            ASSERT_TRUE(p.object().getScratch().inputRight.empty());
        }
        p.component->setActive(true);

        ProcessDataBuilder builder({1}, {1}, c.block);
        ParameterChanges out;
        builder.setOutputParameterChanges(&out);
        builder.fillInputs(c.block, signal);
        CompressorEngine reference;
        reference.prepare(44100.0, c.maxBlock);
        std::vector<float> l(static_cast<std::size_t>(c.block)), r(l.size());
        // The mono input feeds both sides of the reference, and the processor's mono output is
        // expected to be the mean of the reference's two outputs.
        reference.processBlock(builder.input(0, 0), builder.input(0, 0), l.data(), r.data(),
                               c.block, nullptr, nullptr);
        // The peak hold folded over every left output sample is what processing in one piece would
        // report for the output meter.
        float holdL = 0.0f;
        for (float v : l)
            holdL = Karsel::nextPeakHold(holdL, v);

        {
            // With the limit at 16, process cannot grow the scratch and must split the block; the
            // scratch size stays at maxBlock afterwards.
            FailAllocationsAbove guard(16);
            EXPECT_EQ(p.processor->process(builder.build(c.block)), kResultOk);
        }
        EXPECT_EQ(p.object().getScratch().inputRight.size(), static_cast<std::size_t>(c.maxBlock));
        for (int i = 0; i < c.block; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            ASSERT_EQ(builder.output(0, 0)[i], (l[k] + r[k]) * 0.5f) << i;
        }
        ASSERT_NE(out.findQueue(Karsel::kParamOutputMeterL), nullptr);
        EXPECT_EQ(out.findQueue(Karsel::kParamOutputMeterL)->points()[0].value,
                  Karsel::meterValueFromLevel(holdL));
    }
}

TEST(ProcessorAllocations, InitializeThatRunsOutOfMemoryDeclaresNothing)
{
    ProcessorHandle p;
    {
        // With the limit at 0, initialize must answer kOutOfMemory and leave no audio buses; a
        // second call once the guard is gone succeeds with two input buses.
        FailAllocationsAbove guard(0);
        EXPECT_EQ(p.initialize(), kOutOfMemory);
    }
    EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(p.component->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(p.initialize(), kResultOk);
    EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 2);
}

TEST(ProcessorAllocations, CreateInstanceAnswersNullWhenMemoryRunsOut)
{
    // The guard covers the whole test, so createInstance must answer null.
    FailAllocationsAbove guard(0);
    EXPECT_EQ(Karsel::FenrowCompProcessor::createInstance(nullptr), nullptr);
}

} // namespace
} // namespace FenrowTest
