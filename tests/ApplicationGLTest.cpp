// The window event handlers of the Application, exactly as Application::openWindow registers
// them, driven in-process on a real, visible GLFW window under Xvfb: key events dispatched to the
// camera, F12 switching full screen and back, framebuffer sizes reaching the viewport and the
// projection, the mouse doing nothing, bad input at volume; and the frame loop's accumulator.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/Application.h"
#include "camera/FlyCamera.h"
#include "render/ParticleSystem.h"
#include "tests/support/Bits.h"
#include "tests/support/Constants.h"
#include "tests/support/ExpectedProjection.h"
#include "tests/support/GLContext.h"

namespace {

using reference::kTick;

// The camera state the handlers may change.
struct Pose {
    glm::vec3 position, back, up, right;
    float speed;
};

// Where every test case starts: the scene's start position, looking along -z, drifting.
Pose startPose() {
    return Pose{reference::kCameraStart, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                0.1f};
}

Pose poseOf(const FlyCamera& camera) {
    return Pose{camera.position, camera.back, camera.up, camera.right, camera.speed};
}

void setPose(FlyCamera& camera, const Pose& pose) {
    camera.position = pose.position;
    camera.back = pose.back;
    camera.up = pose.up;
    camera.right = pose.right;
    camera.speed = pose.speed;
}

// Bit for bit: a handler either passes a key to the camera or not, and nothing else changes it.
void expectPose(const Pose& expected, const Pose& actual) {
    EXPECT_EQ(expected.position, actual.position);
    EXPECT_EQ(expected.back, actual.back);
    EXPECT_EQ(expected.up, actual.up);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(bits(expected.speed), bits(actual.speed));
}

struct Geometry {
    int x, y, width, height;
};

Geometry windowGeometry(GLFWwindow* window) {
    Geometry g{};
    glfwGetWindowPos(window, &g.x, &g.y);
    glfwGetWindowSize(window, &g.width, &g.height);
    return g;
}

bool operator==(const Geometry& a, const Geometry& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string describe(const Geometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + " at (" +
           std::to_string(g.x) + "," + std::to_string(g.y) + ")";
}

// Set once a wait has run out: the shared window no longer follows requests, so each later wait
// would run out too, and these few would outlast the test's time limit before reporting.
bool aWaitRanOut = false;

// Without a window manager the X server applies geometry requests in its own time: events are
// pumped (so the real framebuffer-size callback runs) until `done` holds or 30 s have passed, a
// bound that only a broken window or a starved machine comes near. Once a wait has run out,
// later ones only look once.
constexpr int kWaitSeconds = 30;

bool pollUntil(const std::function<bool()>& done) {
    const auto bound = std::chrono::seconds(aWaitRanOut ? 0 : kWaitSeconds);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        glfwPollEvents();
        if (done())
            return true;
        glfwWaitEventsTimeout(0.01);
    }
    glfwPollEvents();
    aWaitRanOut = aWaitRanOut || !done();
    return done();
}

// How long the next wait looks, for its failure message.
std::string nextWait() {
    return aWaitRanOut ? "one look, as an earlier wait ran out"
                       : std::to_string(kWaitSeconds) + " s";
}

Geometry primaryMonitorGeometry() {
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    return Geometry{0, 0, mode->width, mode->height};
}

// Largest deviation of the camera's axes from unit length and mutual orthogonality.
float orthonormalError(const FlyCamera& camera) {
    const glm::vec3 axes[3] = {camera.right, camera.up, camera.back};
    float worst = 0.0f;
    for (int i = 0; i < 3; ++i) {
        worst = std::max(worst, std::fabs(glm::length(axes[i]) - 1.0f));
        for (int j = i + 1; j < 3; ++j)
            worst = std::max(worst, std::fabs(glm::dot(axes[i], axes[j])));
    }
    return worst;
}

// The four handlers that Application::openWindow registers, taken back from its window: GLFW's
// setters return the callback they replace.
struct Handlers {
    GLFWframebuffersizefun framebufferSize;
    GLFWkeyfun key;
    GLFWcursorposfun cursorPos;
    GLFWmousebuttonfun mouseButton;
};

// Opens an Application's own window as run() does, takes its handlers and checks that they find
// that Application. Its window closes with it, on the way out; GLFW stays, as it started no
// session of its own.
Handlers handlersRegisteredByOpenWindow() {
    Application opener{};
    opener.openWindow();
    EXPECT_EQ(&opener, glfwGetWindowUserPointer(opener.window));
    EXPECT_EQ(800, opener.savedWidth);
    EXPECT_EQ(600, opener.savedHeight);
    EXPECT_FALSE(opener.isFullscreen);
    Handlers h{};
    h.framebufferSize = glfwSetFramebufferSizeCallback(opener.window, nullptr);
    h.key = glfwSetKeyCallback(opener.window, nullptr);
    h.cursorPos = glfwSetCursorPosCallback(opener.window, nullptr);
    h.mouseButton = glfwSetMouseButtonCallback(opener.window, nullptr);
    return h;
}

// An Application on the shared window with the handlers its own openWindow registered, the
// window shown (full screen needs a mapped window) and put back in windowed mode at 800 x 600
// afterwards.
class ApplicationGLTest : public GLTest {
  protected:
    Application app{};
    Handlers handlers{};

    void SetUp() override {
        GLTest::SetUp();
        handlers = handlersRegisteredByOpenWindow();
        app.window = glcontext::window();
        glfwMakeContextCurrent(app.window);
        ASSERT_NE(nullptr, handlers.framebufferSize) << "no framebuffer-size handler registered";
        ASSERT_NE(nullptr, handlers.key) << "no key handler registered";
        ASSERT_NE(nullptr, handlers.cursorPos) << "no cursor-position handler registered";
        ASSERT_NE(nullptr, handlers.mouseButton) << "no mouse-button handler registered";
        glfwSetWindowUserPointer(app.window, &app);
        glfwSetFramebufferSizeCallback(app.window, handlers.framebufferSize);
        glfwSetKeyCallback(app.window, handlers.key);
        glfwSetCursorPosCallback(app.window, handlers.cursorPos);
        glfwSetMouseButtonCallback(app.window, handlers.mouseButton);
        glfwShowWindow(app.window);
        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(app.window, &width, &height);
        app.scene.init(width, height);
        ASSERT_NE(nullptr, app.scene.camera) << "the scene did not build";
    }

    void TearDown() override {
        if (app.isFullscreen && handlers.key)
            handlers.key(app.window, GLFW_KEY_F12, 0, GLFW_PRESS, 0);
        glfwSetWindowSize(app.window, 800, 600);
        pollUntil([&] { return windowGeometry(app.window).width == 800; });
        glfwPollEvents();  // the last size events still reach this Application
        glfwSetFramebufferSizeCallback(app.window, nullptr);
        glfwSetKeyCallback(app.window, nullptr);
        glfwSetCursorPosCallback(app.window, nullptr);
        glfwSetMouseButtonCallback(app.window, nullptr);
        glfwSetWindowUserPointer(app.window, nullptr);
        glfwHideWindow(app.window);
        app.scene.release();
        GLTest::TearDown();
    }

    // Puts the window in windowed mode at `g` and waits for the X server to show it there; a
    // miss is fatal, as in assertWindowReaches.
    void placeWindow(const Geometry& g) {
        glfwSetWindowPos(app.window, g.x, g.y);
        glfwSetWindowSize(app.window, g.width, g.height);
        const std::string wait = nextWait();
        ASSERT_TRUE(pollUntil([&] { return windowGeometry(app.window) == g; }))
            << "the window did not reach " << describe(g) << " within " << wait << ", it is "
            << describe(windowGeometry(app.window));
    }

    void expectSaved(const Geometry& g) {
        EXPECT_EQ(g.x, app.savedX);
        EXPECT_EQ(g.y, app.savedY);
        EXPECT_EQ(g.width, app.savedWidth);
        EXPECT_EQ(g.height, app.savedHeight);
    }

    // Waits for the window, and the projection through the real size handler, to match `g`. A
    // miss is fatal, and its caller wraps the call in ASSERT_NO_FATAL_FAILURE: the case stops at
    // once, as its later steps need the window where this one left it.
    void assertWindowReaches(const Geometry& g) {
        const std::string wait = nextWait();
        const bool reached = pollUntil([&] {
            return windowGeometry(app.window) == g &&
                   app.scene.projection == expectedProjection(g.width, g.height);
        });
        ASSERT_TRUE(reached) << "wanted " << describe(g) << " within " << wait << ", the window is "
                             << describe(windowGeometry(app.window));
    }
};

}  // namespace

// One event each, from the start pose. What a key does to the camera is CameraTest's; here only
// whether the event reaches it: press and repeat do, once, whatever the scancode and modifiers;
// release and actions GLFW never sends do not; a key without a command passes through harmlessly.
TEST_F(ApplicationGLTest, KeyEventsReachTheCameraOnPressAndRepeatOnly) {
    struct KeyCase {
        const char* name;
        int key, scancode, action, mods;
        bool reachesCamera;
    };
    const KeyCase cases[] = {
        {"] press", GLFW_KEY_RIGHT_BRACKET, 27, GLFW_PRESS, 0, true},
        {"K repeat", GLFW_KEY_K, 45, GLFW_REPEAT, 0, true},
        {"Up press with shift and control", GLFW_KEY_UP, 111, GLFW_PRESS,
         GLFW_MOD_SHIFT | GLFW_MOD_CONTROL, true},
        {"Q press, a bogus scancode and every modifier", GLFW_KEY_Q, -7, GLFW_PRESS, 0x3f, true},
        {"S release", GLFW_KEY_S, 39, GLFW_RELEASE, 0, false},
        {"K release with shift", GLFW_KEY_K, 45, GLFW_RELEASE, GLFW_MOD_SHIFT, false},
        {"an action GLFW never sends", GLFW_KEY_S, 39, 7, 0, false},
        {"unknown key press", GLFW_KEY_UNKNOWN, 0, GLFW_PRESS, 0, true},
        {"X repeat: no command", GLFW_KEY_X, 53, GLFW_REPEAT, 0, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        setPose(*app.scene.camera, startPose());
        FlyCamera expected = *app.scene.camera;
        if (c.reachesCamera)
            expected.handleKey(c.key);
        handlers.key(app.window, c.key, c.scancode, c.action, c.mods);
        expectPose(poseOf(expected), poseOf(*app.scene.camera));
        EXPECT_FALSE(app.isFullscreen);
    }
}

// A sequence of F12 events with and without modifiers from a windowed geometry: press and
// repeat toggle, release does nothing, the camera never changes, and every return to windowed
// mode lands exactly on the geometry saved when full screen was entered.
TEST_F(ApplicationGLTest, F12TogglesFullScreenAndRestoresTheSavedGeometry) {
    const Geometry full = primaryMonitorGeometry();
    const Geometry starts[] = {{100, 50, 800, 600}, {333, 211, 640, 360}};
    struct F12Event {
        const char* name;
        int scancode, action, mods;
        bool fullscreenAfter;
    };
    const F12Event events[] = {
        {"press", 96, GLFW_PRESS, 0, true},
        {"release while full screen", 96, GLFW_RELEASE, 0, true},
        {"press with shift", 96, GLFW_PRESS, GLFW_MOD_SHIFT, false},
        {"repeat with control and alt", 96, GLFW_REPEAT, GLFW_MOD_CONTROL | GLFW_MOD_ALT, true},
        {"press with super, caps and num lock, odd scancode", 999, GLFW_PRESS,
         GLFW_MOD_SUPER | GLFW_MOD_CAPS_LOCK | GLFW_MOD_NUM_LOCK, false},
        {"release while windowed", 96, GLFW_RELEASE, 0, false},
    };
    for (const Geometry& start : starts) {
        SCOPED_TRACE("from " + describe(start));
        ASSERT_NO_FATAL_FAILURE(placeWindow(start));
        setPose(*app.scene.camera, startPose());
        for (const F12Event& e : events) {
            SCOPED_TRACE(e.name);
            handlers.key(app.window, GLFW_KEY_F12, e.scancode, e.action, e.mods);
            EXPECT_EQ(e.fullscreenAfter, app.isFullscreen);
            EXPECT_EQ(e.fullscreenAfter ? glfwGetPrimaryMonitor() : nullptr,
                      glfwGetWindowMonitor(app.window));
            ASSERT_NO_FATAL_FAILURE(assertWindowReaches(e.fullscreenAfter ? full : start));
            expectSaved(start);
            expectPose(startPose(), poseOf(*app.scene.camera));
        }
    }
}

// Full screen ignores size changes as far as the saved geometry goes: the projection follows
// the new size, and leaving full screen still restores the windowed geometry exactly.
TEST_F(ApplicationGLTest, SizeChangeInFullScreenKeepsTheSavedGeometry) {
    const Geometry start{120, 90, 800, 600};
    ASSERT_NO_FATAL_FAILURE(placeWindow(start));
    handlers.key(app.window, GLFW_KEY_F12, 96, GLFW_PRESS, 0);
    ASSERT_TRUE(app.isFullscreen);
    ASSERT_NO_FATAL_FAILURE(assertWindowReaches(primaryMonitorGeometry()));

    handlers.framebufferSize(app.window, 1280, 720);
    EXPECT_EQ(expectedProjection(1280, 720), app.scene.projection);
    expectSaved(start);
    EXPECT_TRUE(app.isFullscreen);

    handlers.key(app.window, GLFW_KEY_F12, 96, GLFW_PRESS, 0);
    EXPECT_FALSE(app.isFullscreen);
    ASSERT_NO_FATAL_FAILURE(assertWindowReaches(start));
    expectSaved(start);
}

// Framebuffer sizes, fixed ones and a thousand random ones (a fifth of the sides 0): a zero width
// or height (a minimised window) keeps the viewport and the projection; any other size takes
// both over, and the projection is always that of the last size taken.
TEST_F(ApplicationGLTest, FramebufferSizesWithAZeroAreIgnored) {
    struct SizeCase {
        std::string name;
        int width, height;
    };
    std::vector<SizeCase> cases = {
        {"1024 x 768", 1024, 768},
        {"0 x 0", 0, 0},
        {"640 x 0", 640, 0},
        {"0 x 480", 0, 480},
        {"1 x 1", 1, 1},
        {"0 x 1", 0, 1},
        {"a tall 300 x 2000", 300, 2000},
    };
    std::mt19937 random(977u);
    std::uniform_int_distribution<int> anySide(1, 4096);
    std::bernoulli_distribution zero(0.2);
    for (int i = 0; i < 1000; ++i) {
        const int width = zero(random) ? 0 : anySide(random);
        const int height = zero(random) ? 0 : anySide(random);
        cases.push_back(
            {"random " + std::to_string(width) + " x " + std::to_string(height), width, height});
    }
    int lastWidth = 800;
    int lastHeight = 600;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        handlers.framebufferSize(app.window, c.width, c.height);
        if (c.width != 0 && c.height != 0) {
            lastWidth = c.width;
            lastHeight = c.height;
        }
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        ASSERT_EQ(lastWidth, viewport[2]);
        ASSERT_EQ(lastHeight, viewport[3]);
        ASSERT_EQ(expectedProjection(lastWidth, lastHeight), app.scene.projection);
    }
}

// Mouse motion and buttons, even values no pointer produces, change nothing at all.
TEST_F(ApplicationGLTest, MouseEventsChangeNothing) {
    setPose(*app.scene.camera, startPose());
    const glm::mat4 projection = app.scene.projection;
    const Geometry saved{app.savedX, app.savedY, app.savedWidth, app.savedHeight};
    handlers.cursorPos(app.window, NAN, -1e9);
    handlers.mouseButton(app.window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, GLFW_MOD_SHIFT);
    expectPose(startPose(), poseOf(*app.scene.camera));
    EXPECT_EQ(projection, app.scene.projection);
    EXPECT_FALSE(app.isFullscreen);
    expectSaved(saved);
}

// 10,000 random key events, F12 among them often enough to toggle full screen many times. The
// toggles are not waited for: the X server takes them as fast as they come, and no event reaches
// the size handler until the burst is over.
TEST_F(ApplicationGLTest, RandomKeysKeepTheCameraSound) {
    const Geometry start{60, 40, 800, 600};
    ASSERT_NO_FATAL_FAILURE(placeWindow(start));
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> anyKey(-1, 400);
    std::uniform_int_distribution<int> anyAction(GLFW_RELEASE, GLFW_REPEAT);
    std::uniform_int_distribution<int> anyMods(0, 0x3f);
    std::bernoulli_distribution pickF12(0.02);
    int toggles = 0;
    for (int i = 0; i < 10000; ++i) {
        const int key = pickF12(random) ? GLFW_KEY_F12 : anyKey(random);
        const int action = anyAction(random);
        const bool wasFullscreen = app.isFullscreen;
        handlers.key(app.window, key, i, action, anyMods(random));
        if (wasFullscreen != app.isFullscreen)
            ++toggles;
        ASSERT_LT(orthonormalError(*app.scene.camera), 1e-3f) << "event " << i << ", key " << key;
        ASSERT_TRUE(std::isfinite(app.scene.camera->speed)) << "event " << i;
    }
    EXPECT_GT(toggles, 50);

    // The saved geometry survived the burst, and leaving full screen still lands on it.
    expectSaved(start);
    if (app.isFullscreen)
        handlers.key(app.window, GLFW_KEY_F12, 0, GLFW_PRESS, 0);
    ASSERT_NO_FATAL_FAILURE(assertWindowReaches(start));
}

// The frame loop's accumulator with an injected clock: how many ticks each frame runs, counted by
// the particle clock's float sums, and what stays for the next frame.
TEST_F(ApplicationGLTest, FixedStepAccumulatorRunsWholeTicks) {
    struct ClockCase {
        const char* name;
        double frameSeconds;
        int frames;
        int ticks;         // ticks over all the frames
        double remainder;  // left in the accumulator, in ticks
        double tolerance;  // the divisions by 1/60 round in the last bits
    };
    const ClockCase cases[] = {
        {"20 ms: one tick and 0.2 left", 0.020, 1, 1, 0.2, 1e-9},
        {"4 ms frames: a tick every fourth or fifth frame", 0.004, 20, 4, 0.8, 1e-9},
        // Written out, not Application::kFixedStep: a frame of exactly 1/60 s is one tick.
        {"exactly one tick", 1.0 / 60.0, 1, 1, 0.0, 0.0},
        {"a 5 s stall: 300 ticks before one draw", 5.0, 1, 300, 0.0, 1e-9},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        app.fixedStep = Application::kFixedStep;
        app.lastTime = 0.0;
        app.accumulator = 0.0;
        app.scene.particles->time = 0.0f;
        double now = app.lastTime;
        float expectedTime = 0.0f;
        for (int f = 0; f < c.frames; ++f) {
            now += c.frameSeconds;
            app.advanceClock(now);
            EXPECT_LT(app.accumulator, 1.0);
            EXPECT_GE(app.accumulator, 0.0);
        }
        for (int t = 0; t < c.ticks; ++t)
            expectedTime = expectedTime + kTick;
        EXPECT_EQ(bits(expectedTime), bits(app.scene.particles->time));
        EXPECT_NEAR(c.remainder, app.accumulator, c.tolerance);
        EXPECT_EQ(now, app.lastTime);
    }
}
