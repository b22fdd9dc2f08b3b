// The steady frame loop of the real scene (ticks, draw, swap) allocates nothing: after the first
// frame, a hundred frames call neither operator new nor, from our own code, malloc. The counter
// itself is proved by AllocationCounterTest.
#include "render/Scene.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Frame.h"
#include "tests/support/SceneFixture.h"

namespace {

class FrameAllocationGLTest : public SceneFixture {
  protected:
    // Counts what a hundred frames allocate, after one frame that may build driver state once.
    allocations::Counts countHundredFrames() {
        runFrame(scene, glcontext::window());
        glFinish();
        allocations::startCounting();
        for (int i = 0; i < 100; ++i)
            runFrame(scene, glcontext::window());
        glFinish();  // work the driver deferred belongs to these frames
        return allocations::stopCounting();
    }
};

}  // namespace

TEST_F(FrameAllocationGLTest, HundredFramesCallNoOperatorNew) {
    EXPECT_EQ(0, countHundredFrames().newCalls) << "operator new calls in 100 frames";
}

TEST_F(FrameAllocationGLTest, HundredFramesCallNoMallocFromOurCode) {
    if (!allocations::countsMalloc())
        GTEST_SKIP() << "FrameAllocationGLTest: not applicable: malloc is not wrapped in this "
                        "build (not glibc, or a sanitizer runtime owns the heap): the operator new "
                        "test above still runs";
    EXPECT_EQ(0, countHundredFrames().mallocCalls) << "malloc calls from our code in 100 frames";
}
