// The allocation counter without a context: it must see every allocation it is meant to catch,
// or the zero that FrameAllocationGLTest finds in the frame loop would prove nothing.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

namespace {

// Kept out of line and opaque to the optimiser, so the allocations below really happen.
[[gnu::noinline]] void newOnceOfEachKind() {
    int* one = new int(1);
    int* many = new int[3]();
    auto* aligned = new (std::align_val_t(64)) int(2);
    auto* quiet = new (std::nothrow) int(3);
    asm volatile("" : : "r"(one), "r"(many), "r"(aligned), "r"(quiet) : "memory");
    ::operator delete(aligned, std::align_val_t(64));
    delete quiet;
    delete[] many;
    delete one;
}

[[gnu::noinline]] void mallocOnce() {
    void* volatile bytes = std::malloc(16);
    std::free(bytes);
}

}  // namespace

TEST(AllocationCounterTest, CountsEveryFormOfNewAndNothingElse) {
    allocations::startCounting();
    newOnceOfEachKind();
    const allocations::Counts counts = allocations::stopCounting();
    EXPECT_EQ(4, counts.newCalls);
    EXPECT_EQ(0, counts.mallocCalls);  // operator new does not go through the wrapped malloc
}

TEST(AllocationCounterTest, CountsMallocFromOurOwnCode) {
    if (!allocations::countsMalloc())
        GTEST_SKIP() << "AllocationCounterTest: not applicable: malloc is not wrapped in this "
                        "build (not glibc, or a sanitizer runtime owns the heap): only operator new "
                        "is counted";
    allocations::startCounting();
    mallocOnce();
    const allocations::Counts counts = allocations::stopCounting();
    EXPECT_EQ(0, counts.newCalls);
    EXPECT_EQ(1, counts.mallocCalls);
}
