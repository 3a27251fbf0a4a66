// Out of memory while the controller is made or initialised: no exception
// reaches the host, and a failed initialize leaves nothing half-built.
// Replaces the global allocation functions, so it is a program of its own.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "controllertestsupport.h"

namespace
{

// Counts allocations down once armed; the one that reaches zero fails.
std::atomic<long> allocationsLeft{-1};

void* allocate(std::size_t size) noexcept
{
    if (allocationsLeft.load() >= 0 && allocationsLeft.fetch_sub(1) == 0)
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

__attribute__((noinline)) void deallocate(void* p) noexcept
{
    std::free(p);
}

// Fails the allocation that follows `allowed` successful ones.
struct FailAfter
{
    explicit FailAfter(long allowed) { allocationsLeft = allowed; }
    ~FailAfter() { allocationsLeft = -1; }
    bool failed() const { return allocationsLeft.load() < 0; }
};

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    deallocate(p);
}
void operator delete[](void* p) noexcept
{
    deallocate(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    deallocate(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    deallocate(p);
}

namespace ControllerTest
{
namespace
{

using namespace Steinberg;

TEST(ControllerAllocation, CreateInstanceAnswersNullWhenMemoryRunsOut)
{
    FUnknown* created = nullptr;
    {
        const FailAfter fail(0);
        EXPECT_NO_THROW(created = Karsel::FenrowCompController::createInstance(nullptr));
        EXPECT_TRUE(fail.failed());
    }
    EXPECT_EQ(created, nullptr);
}

TEST(ControllerAllocation, InitializeFailsWholeAtEveryAllocationAndCanBeRetried)
{
    bool succeeded = false;
    for (long allowed = 0; !succeeded && allowed < 1000; ++allowed)
    {
        SCOPED_TRACE(allowed);
        HostedController hosted;
        tresult result = kResultFalse;
        bool failed = false;
        {
            const FailAfter fail(allowed);
            EXPECT_NO_THROW(result = hosted.initialize());
            failed = fail.failed();
        }
        if (!failed)
        {
            EXPECT_EQ(result, kResultOk);
            EXPECT_EQ(hosted.controller->getParameterCount(), 9);
            succeeded = true;
            continue;
        }
        EXPECT_EQ(result, kOutOfMemory);
        EXPECT_EQ(hosted.controller->getParameterCount(), 0);
        // The host context was let go, so the host can try again.
        EXPECT_EQ(hosted.initialize(), kResultOk);
        EXPECT_EQ(hosted.controller->getParameterCount(), 9);
    }
    EXPECT_TRUE(succeeded);
}

} // namespace
} // namespace ControllerTest
