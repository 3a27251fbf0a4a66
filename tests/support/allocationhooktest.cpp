// The allocation hook itself: every form of operator new is seen, and
// failures come when asked, as an exception or as null.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "allocationhook.h"

namespace Karsel::Test
{
namespace
{

// One operator new form with its matching operator delete; null when the
// allocation failed.
struct Form
{
    // Used as the trace label for each form.
    const char* name;
    // Answers null on failure for every form; the throwing forms are wrapped in nullOnThrow.
    void* (*allocate)(std::size_t);
    // Must be the operator delete that matches allocate.
    void (*release)(void*);
};

constexpr std::align_val_t kAlign{64};

// Turns std::bad_alloc into null so the throwing and nothrow forms can be checked the same way.
template <typename F> void* nullOnThrow(F allocate)
{
    try
    {
        return allocate();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

const Form kForms[] = {
    {"new", [](std::size_t n) { return nullOnThrow([n] { return ::operator new(n); }); },
     [](void* p) { ::operator delete(p); }},
    {"new[]", [](std::size_t n) { return nullOnThrow([n] { return ::operator new[](n); }); },
     [](void* p) { ::operator delete[](p); }},
    {"nothrow new", [](std::size_t n) { return ::operator new(n, std::nothrow); },
     [](void* p) { ::operator delete(p, std::nothrow); }},
    {"nothrow new[]", [](std::size_t n) { return ::operator new[](n, std::nothrow); },
     [](void* p) { ::operator delete[](p, std::nothrow); }},
    {"aligned new",
     [](std::size_t n) { return nullOnThrow([n] { return ::operator new(n, kAlign); }); },
     [](void* p) { ::operator delete(p, kAlign); }},
    {"aligned new[]",
     [](std::size_t n) { return nullOnThrow([n] { return ::operator new[](n, kAlign); }); },
     [](void* p) { ::operator delete[](p, kAlign); }},
    {"aligned nothrow new", [](std::size_t n) { return ::operator new(n, kAlign, std::nothrow); },
     [](void* p) { ::operator delete(p, kAlign, std::nothrow); }},
    {"aligned nothrow new[]",
     [](std::size_t n) { return ::operator new[](n, kAlign, std::nothrow); },
     [](void* p) { ::operator delete[](p, kAlign, std::nothrow); }},
};

// The expected total of 7 is 1 request for the zero-byte allocation, 3 in the countdown block and
// 3 in the size-limit block.
TEST(AllocationHook, CountsEveryFormAndFailsWhenAsked)
{
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        const AllocationCounter counter;
        // Even zero bytes must give a real pointer, because null would mean failure here.
        void* p = form.allocate(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(counter.count(), 1);
        form.release(p);

        {
            // The first request takes the countdown from 1 to 0, the second finds 0 and fails, and
            // the third sees -1 and succeeds.
            const FailAllocationAfter fail(1);
            void* first = form.allocate(8);
            EXPECT_NE(first, nullptr);
            EXPECT_FALSE(fail.failed());
            // The failed request returns null, so there is nothing to release.
            EXPECT_EQ(form.allocate(8), nullptr);
            EXPECT_TRUE(fail.failed());
            // Only the one fails.
            void* third = form.allocate(8);
            EXPECT_NE(third, nullptr);
            form.release(first);
            form.release(third);
        }
        {
            const FailAllocationsAbove fail(256);
            // 256 is not above the limit and succeeds. Both 257-byte requests fail, which shows
            // the size limit does not disarm itself the way the countdown does.
            void* fits = form.allocate(256);
            EXPECT_NE(fits, nullptr);
            form.release(fits);
            EXPECT_EQ(form.allocate(257), nullptr);
            EXPECT_EQ(form.allocate(257), nullptr);
        }
        // Failed requests are counted too.
        EXPECT_EQ(counter.count(), 7);

        // Disarmed once out of scope.
        void* after = form.allocate(1 << 20);
        // One mebibyte would fail under the 256-byte limit, so success shows both guards were
        // reset.
        EXPECT_NE(after, nullptr);
        form.release(after);
    }
}

TEST(AllocationHook, AlignedMemoryIsAligned)
{
    // The sizes cover zero, less than the alignment, and not a multiple of it, which round up to
    // 64, 64 and 128 bytes.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65}})
    {
        void* p = ::operator new(size, kAlign);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<std::size_t>(kAlign), 0u);
        ::operator delete(p, kAlign);
    }
}

// Where the memory goes, so the compiler cannot leave an allocation out.
void* volatile escaped = nullptr;

TEST(AllocationHook, NewExpressionsAndLibraryContainersGoThroughIt)
{
    const AllocationCounter counter;
    {
        std::vector<int> numbers(100);
        // make_unique allocates the string object itself, so these two lines make at least two
        // requests whatever the string does internally.
        const auto text = std::make_unique<std::string>(100, 'x');
        escaped = numbers.data();
        escaped = text.get();
    }
    EXPECT_GE(counter.count(), 2);

    // With the limit at 0, the vector's nonzero request fails inside the throwing operator new,
    // and the std::bad_alloc reaches the caller.
    const FailAllocationsAbove fail(0);
    EXPECT_THROW(escaped = std::vector<int>(100).data(), std::bad_alloc);
}

} // namespace
} // namespace Karsel::Test
