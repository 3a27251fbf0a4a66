// The audio path must not allocate: count every global allocation made
// while blocks are processed and settings change.
#include <gtest/gtest.h>

#include "allocationhook.h"
#include "compressorengine.h"
#include "enginetestsupport.h"

namespace Karsel::Test
{
namespace
{

TEST(EngineAllocation, ProcessingAndSettingsAllocateNothing)
{
    const Stereo in = burstySignal(4096, 48000, 1.5f, 1);
    std::vector<float> outL(4096), outR(4096);
    CompressorEngine engine;
    engine.prepare(48000, 256);

    const AllocationCounter allocations;
    for (int detector : {0, 1})
    {
        for (int mode : {0, 1, 2, 9})
        {
            engine.setSettings({20 + 10 * mode, 30 - mode, mode, detector});
            engine.processBlock(in.left.data(), in.right.data(), outL.data(), outR.data(), 1024,
                                in.right.data(), in.left.data());
            engine.processBlock(in.left.data(), in.right.data(), outL.data(), outR.data(), 4096,
                                nullptr, nullptr);
            engine.reset();
        }
    }
    EXPECT_EQ(allocations.count(), 0);

    // The counter itself works: prepare does allocate its level arrays.
    engine.prepare(48000, 100000);
    EXPECT_GT(allocations.count(), 0);
}

} // namespace
} // namespace Karsel::Test
