// The replaced global allocation functions behind allocationhook.h. Memory
// comes from malloc (aligned_alloc for over-aligned types) and goes back
// through free.
#include "allocationhook.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{

// Constant-initialised: operator new may run before any dynamic initialiser.
std::atomic<long> requests{0};
// Once armed (>= 0), counts down; the request that finds it at zero fails.
std::atomic<long> allowedBeforeFailure{-1};
// Requests for strictly more bytes than this fail; the default is the largest size_t, which no
// request can exceed, so nothing fails by size.
std::atomic<std::size_t> failAbove{std::numeric_limits<std::size_t>::max()};

// Counts the request before deciding, so failed requests show in allocationCount too. A size
// failure returns early and leaves the countdown untouched. With the countdown armed at 1, the
// first request reads 1 and decrements it to 0, and succeeds. The second reads 0, decrements it to
// -1, and fails. Later requests read -1 and pass, so the countdown disarms itself after exactly
// one failure.
bool shouldFail(std::size_t size) noexcept
{
    requests.fetch_add(1, std::memory_order_relaxed);
    if (size > failAbove.load())
        return true;
    return allowedBeforeFailure.load() >= 0 && allowedBeforeFailure.fetch_sub(1) == 0;
}

void* allocate(std::size_t size) noexcept
{
    if (shouldFail(size))
        return nullptr;
    // malloc(0) may answer null, which would look like a failed request, so a zero-byte request
    // asks for one byte instead.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    if (shouldFail(size))
        return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
    // Stops the size + align - 1 below from overflowing. With align 64, size 65 rounds to 128 and
    // size 0 becomes 64.
    if (size > std::numeric_limits<std::size_t>::max() - align)
        return nullptr;
    // aligned_alloc wants a whole number of alignments.
    const std::size_t rounded = (size == 0 ? align : (size + align - 1) / align * align);
    return std::aligned_alloc(align, rounded);
}

// The throwing forms of operator new share this path, and the nothrow forms call allocate directly
// and pass null on.
void* allocateOrThrow(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    if (void* p = allocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}

// Out of line, so the compiler does not pair this free with the replaced
// operator new and warn of a mismatch.
__attribute__((noinline)) void release(void* p) noexcept
{
    // Every operator delete form ends here and ignores its size and alignment, because free
    // releases memory from both malloc and aligned_alloc.
    std::free(p);
}

} // namespace

namespace Karsel::Test
{

long allocationCount()
{
    return requests.load();
}

// A negative value leaves the countdown disarmed, and 0 makes the very next request fail.
FailAllocationAfter::FailAllocationAfter(long allowed)
{
    allowedBeforeFailure = allowed;
}

FailAllocationAfter::~FailAllocationAfter()
{
    allowedBeforeFailure = -1;
}

// Reads negative once the failing request has taken the countdown from 0 to -1.
bool FailAllocationAfter::failed() const
{
    return allowedBeforeFailure.load() < 0;
}

FailAllocationsAbove::FailAllocationsAbove(std::size_t bytes)
{
    failAbove = bytes;
}

// Resets to the global default rather than to the previous limit, so nesting two of these lifts
// the outer limit when the inner one ends; the same holds for FailAllocationAfter.
FailAllocationsAbove::~FailAllocationsAbove()
{
    failAbove = std::numeric_limits<std::size_t>::max();
}

} // namespace Karsel::Test

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}

void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}
