// The steady frame loop of the real program allocates nothing: after a first frame, a hundred
// turns of Application::frame (events, the clock and its ticks, one draw shown), each after a
// key event through the program's own key handler, call neither operator new nor, from our own
// code, malloc. The counter itself is proved by AllocationCounterTest.
#include <GL/glew.h>  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "render/ParticleSystem.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Constants.h"
#include "tests/support/SceneFixture.h"

namespace {

// What a user presses while watching: every camera command, a key without one, a release.
struct KeyEvent {
    int key;
    int action;
};
const KeyEvent kKeyEvents[] = {
    {GLFW_KEY_K, GLFW_PRESS},     {GLFW_KEY_K, GLFW_REPEAT},       {GLFW_KEY_L, GLFW_PRESS},
    {GLFW_KEY_UP, GLFW_PRESS},    {GLFW_KEY_DOWN, GLFW_REPEAT},    {GLFW_KEY_RIGHT, GLFW_PRESS},
    {GLFW_KEY_LEFT, GLFW_PRESS},  {GLFW_KEY_Q, GLFW_PRESS},        {GLFW_KEY_A, GLFW_PRESS},
    {GLFW_KEY_P, GLFW_PRESS},     {GLFW_KEY_O, GLFW_PRESS},        {GLFW_KEY_RIGHT_BRACKET, GLFW_PRESS},
    {GLFW_KEY_MINUS, GLFW_PRESS}, {GLFW_KEY_S, GLFW_PRESS},        {GLFW_KEY_X, GLFW_PRESS},
    {GLFW_KEY_S, GLFW_RELEASE},
};
constexpr int kKeyEventCount = sizeof kKeyEvents / sizeof kKeyEvents[0];

class FrameAllocationGLTest : public SceneFixture {
  protected:
    // The Application as start() leaves it, on the shared window: the handlers find it, the clock
    // runs at 1/60 s a tick. Each counting starts a second behind the clock, so the first counted
    // frame runs sixty ticks and the rest run what the time they take builds up.
    void SetUp() override {
        SceneFixture::SetUp();
        glfwSetWindowUserPointer(app.window, &app);
        app.fixedStep = Application::kFixedStep;
        app.accumulator = 0.0;
        app.lastTime = glfwGetTime() - 1.0;
        app.frame();  // the first frame may build driver state once
        glFinish();
    }

    void TearDown() override {
        glfwSetWindowUserPointer(app.window, nullptr);
        SceneFixture::TearDown();
    }

    allocations::Counts countHundredFrames() {
        const float clockBefore = app.scene.particles->time;
        app.lastTime = glfwGetTime() - 1.0;
        allocations::startCounting();
        for (int i = 0; i < 100; ++i) {
            const KeyEvent& event = kKeyEvents[i % kKeyEventCount];
            onKey(app.window, event.key, 0, event.action, 0);
            app.frame();
        }
        glFinish();  // work the driver deferred belongs to these frames
        const allocations::Counts counts = allocations::stopCounting();
        // Ticks ran inside the counted frames, or the clock's share of a frame went uncounted.
        EXPECT_GE(app.scene.particles->time - clockBefore, 59.0f * reference::kTick);
        return counts;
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
