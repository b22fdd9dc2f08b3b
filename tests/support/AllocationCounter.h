// Counts heap allocations for the allocation tests: every form of the global operator new is
// replaced in AllocationCounter.cpp, and on glibc malloc, calloc and realloc are wrapped too and
// counted when they are called from the test executable's own code (the driver's use of the C
// heap is not ours to answer for). Linked as objects into AllocationCounterTest, which proves
// the counter sees what it must, and FrameAllocationGLTest, which counts the frame loop.
#pragma once

namespace allocations {

struct Counts {
    long newCalls;
    long mallocCalls;
};

// False where the malloc family cannot be wrapped: off glibc, and under AddressSanitizer, whose
// runtime owns the heap. Then only operator new is counted.
bool countsMalloc();

void startCounting();
Counts stopCounting();

}  // namespace allocations
