// The audio path must not allocate: count every global allocation made
// while blocks are processed and settings change.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "compressorengine.h"
#include "enginetestsupport.h"

namespace
{
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The replacement operator new above takes its memory from malloc, so free
// is the matching release; GCC cannot see that pairing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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

    const long before = allocations.load();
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
    EXPECT_EQ(allocations.load() - before, 0);

    // The counter itself works: prepare does allocate its level arrays.
    engine.prepare(48000, 100000);
    EXPECT_GT(allocations.load() - before, 0);
}

} // namespace
} // namespace Karsel::Test
