// Test support: this library replaces the global allocation functions of the
// program that links it, so a test can count the heap use of a piece of code
// or make allocations fail on demand. Every operator new form (plain, array,
// nothrow, aligned) goes through one hook; a failed request throws
// std::bad_alloc, or answers null for the nothrow forms.
//
// Link it into a test program of its own: the replacement is global, and
// exactly one per program.
#pragma once

#include <cstddef>

namespace Karsel::Test
{

// Every allocation request the program has made so far, failed ones too.
long allocationCount();

// Counts the allocation requests made while it lives, on any thread.
class AllocationCounter
{
public:
    AllocationCounter() : start(allocationCount()) {}
    long count() const { return allocationCount() - start; }

private:
    long start;
};

// Lets `allowed` allocations succeed and fails the one after them; later
// ones succeed again. Disarmed when it goes out of scope.
class FailAllocationAfter
{
public:
    explicit FailAllocationAfter(long allowed);
    ~FailAllocationAfter();
    FailAllocationAfter(const FailAllocationAfter&) = delete;
    FailAllocationAfter& operator=(const FailAllocationAfter&) = delete;

    // Whether the allocation to fail has come.
    bool failed() const;
};

// Fails every request for more than `bytes` while it lives (0: all of them).
class FailAllocationsAbove
{
public:
    explicit FailAllocationsAbove(std::size_t bytes);
    ~FailAllocationsAbove();
    FailAllocationsAbove(const FailAllocationsAbove&) = delete;
    FailAllocationsAbove& operator=(const FailAllocationsAbove&) = delete;
};

} // namespace Karsel::Test
