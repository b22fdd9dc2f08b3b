// The window event handlers of the Application driven in-process on a real, visible GLFW window
// under Xvfb: keys reaching the camera, F12 switching full screen and back, framebuffer sizes
// reaching the projection, the mouse doing nothing, and bad input at volume.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "app/Application.h"
#include "camera/FlyCamera.h"
#include "tests/support/GLContext.h"

namespace {

// What the camera's rotation step is built from: one degree, in float.
const float kCos1 = std::cos(1.0f * 0.017453292f);
const float kSin1 = std::sin(1.0f * 0.017453292f);

// The camera state the handlers may change.
struct Pose {
    glm::vec3 position, back, up, right;
    float speed;
};

// Where every test case starts: the scene's start position, looking along -z, drifting.
Pose startPose() {
    return Pose{
        {0.0f, 5.0f, 30.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.1f};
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

void expectNear(const glm::vec3& expected, const glm::vec3& actual, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-6f) << what << "[" << i << "]";
}

void expectPose(const Pose& expected, const Pose& actual) {
    expectNear(expected.position, actual.position, "position");
    expectNear(expected.back, actual.back, "back");
    expectNear(expected.up, actual.up, "up");
    expectNear(expected.right, actual.right, "right");
    EXPECT_NEAR(expected.speed, actual.speed, 1e-6f) << "speed";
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

// Without a window manager the X server applies geometry requests in its own time: events are
// pumped (so the real framebuffer-size callback runs) until `done` holds or 5 s have passed.
bool pollUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        glfwPollEvents();
        if (done())
            return true;
        glfwWaitEventsTimeout(0.01);
    }
    glfwPollEvents();
    return done();
}

Geometry primaryMonitorGeometry() {
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    return Geometry{0, 0, mode->width, mode->height};
}

bool isFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r]))
                return false;
        }
    }
    return true;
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

// An Application on the shared window, wired exactly as Application::run wires its own window,
// with the window shown (full screen needs a mapped window) and put back in windowed mode at
// 800 x 600 afterwards.
class ApplicationGLTest : public GLTest {
  protected:
    Application app{};

    void SetUp() override {
        GLTest::SetUp();
        app.window = glcontext::window();
        app.savedWidth = 800;
        app.savedHeight = 600;
        app.isFullscreen = false;
        glfwSetWindowUserPointer(app.window, &app);
        glfwSetFramebufferSizeCallback(app.window, onFramebufferSize);
        glfwSetKeyCallback(app.window, onKey);
        glfwSetCursorPosCallback(app.window, onCursorPos);
        glfwSetMouseButtonCallback(app.window, onMouseButton);
        glfwShowWindow(app.window);
        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(app.window, &width, &height);
        app.scene.init(width, height);
        ASSERT_NE(nullptr, app.scene.camera) << "the scene did not build";
    }

    void TearDown() override {
        if (app.isFullscreen)
            onKey(app.window, GLFW_KEY_F12, 0, GLFW_PRESS, 0);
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

    // Puts the window in windowed mode at `g` and waits for the X server to show it there.
    void placeWindow(const Geometry& g) {
        glfwSetWindowPos(app.window, g.x, g.y);
        glfwSetWindowSize(app.window, g.width, g.height);
        ASSERT_TRUE(pollUntil([&] { return windowGeometry(app.window) == g; }))
            << "the window did not reach " << describe(g) << ", it is "
            << describe(windowGeometry(app.window));
    }

    void expectSaved(const Geometry& g) {
        EXPECT_EQ(g.x, app.savedX);
        EXPECT_EQ(g.y, app.savedY);
        EXPECT_EQ(g.width, app.savedWidth);
        EXPECT_EQ(g.height, app.savedHeight);
    }

    // Waits for the window, and the projection through the real size callback, to match `g`.
    void expectWindowReaches(const Geometry& g) {
        const bool reached = pollUntil([&] {
            return windowGeometry(app.window) == g &&
                   app.scene.projection == Scene::projectionFor(g.width, g.height);
        });
        EXPECT_TRUE(reached) << "wanted " << describe(g) << ", the window is "
                             << describe(windowGeometry(app.window));
    }
};

}  // namespace

// One event each, from the start pose: press and repeat act once, release and unknown keys do
// nothing, and neither scancode nor modifiers matter.
TEST_F(ApplicationGLTest, KeysReachTheCameraOnPressAndRepeatOnly) {
    struct KeyCase {
        const char* name;
        int key, scancode, action, mods;
        std::function<void(Pose&)> change;  // applied to the start pose: what must result
    };
    const auto faster = [](Pose& p) { p.speed = 0.2f; };
    const auto slower = [](Pose& p) { p.speed = 0.0f; };
    const auto none = [](Pose&) {};
    const KeyCase cases[] = {
        {"] press: faster", GLFW_KEY_RIGHT_BRACKET, 27, GLFW_PRESS, 0, faster},
        {"keypad + repeat: faster", GLFW_KEY_KP_ADD, 86, GLFW_REPEAT, 0, faster},
        {"- press: slower", GLFW_KEY_MINUS, 20, GLFW_PRESS, 0, slower},
        {"[ repeat: slower", GLFW_KEY_LEFT_BRACKET, 26, GLFW_REPEAT, 0, slower},
        {"keypad - press: slower", GLFW_KEY_KP_SUBTRACT, 82, GLFW_PRESS, 0, slower},
        {"S press: stop", GLFW_KEY_S, 39, GLFW_PRESS, 0, slower},
        {"Q press: up and stop", GLFW_KEY_Q, 24, GLFW_PRESS, 0,
         [](Pose& p) {
             p.position.y = 5.1f;
             p.speed = 0.0f;
         }},
        {"A repeat: down and stop", GLFW_KEY_A, 38, GLFW_REPEAT, 0,
         [](Pose& p) {
             p.position.y = 4.9f;
             p.speed = 0.0f;
         }},
        {"P press: right and stop", GLFW_KEY_P, 33, GLFW_PRESS, 0,
         [](Pose& p) {
             p.position.x = 0.1f;
             p.speed = 0.0f;
         }},
        {"O press: left and stop", GLFW_KEY_O, 32, GLFW_PRESS, 0,
         [](Pose& p) {
             p.position.x = -0.1f;
             p.speed = 0.0f;
         }},
        {"K press: back turns towards right", GLFW_KEY_K, 45, GLFW_PRESS, 0,
         [](Pose& p) {
             p.back = {kSin1, 0, kCos1};
             p.right = {kCos1, 0, -kSin1};
         }},
        {"L repeat: back turns away from right", GLFW_KEY_L, 46, GLFW_REPEAT, 0,
         [](Pose& p) {
             p.back = {-kSin1, 0, kCos1};
             p.right = {kCos1, 0, kSin1};
         }},
        {"Up press: back turns towards up", GLFW_KEY_UP, 111, GLFW_PRESS, 0,
         [](Pose& p) {
             p.back = {0, kSin1, kCos1};
             p.up = {0, kCos1, -kSin1};
         }},
        {"Down press: back turns away from up", GLFW_KEY_DOWN, 116, GLFW_PRESS, 0,
         [](Pose& p) {
             p.back = {0, -kSin1, kCos1};
             p.up = {0, kCos1, kSin1};
         }},
        {"Right press: up turns towards right", GLFW_KEY_RIGHT, 114, GLFW_PRESS, 0,
         [](Pose& p) {
             p.up = {kSin1, kCos1, 0};
             p.right = {kCos1, -kSin1, 0};
         }},
        {"Left repeat: up turns away from right", GLFW_KEY_LEFT, 113, GLFW_REPEAT, 0,
         [](Pose& p) {
             p.up = {-kSin1, kCos1, 0};
             p.right = {kCos1, kSin1, 0};
         }},
        {"K with shift and control: modifiers are ignored", GLFW_KEY_K, 45, GLFW_PRESS,
         GLFW_MOD_SHIFT | GLFW_MOD_CONTROL,
         [](Pose& p) {
             p.back = {kSin1, 0, kCos1};
             p.right = {kCos1, 0, -kSin1};
         }},
        {"S with a bogus scancode and every modifier", GLFW_KEY_S, -7, GLFW_PRESS, 0x3f, slower},
        {"S release", GLFW_KEY_S, 39, GLFW_RELEASE, 0, none},
        {"Q release", GLFW_KEY_Q, 24, GLFW_RELEASE, 0, none},
        {"K release with shift", GLFW_KEY_K, 45, GLFW_RELEASE, GLFW_MOD_SHIFT, none},
        {"Up release", GLFW_KEY_UP, 111, GLFW_RELEASE, 0, none},
        {"] release", GLFW_KEY_RIGHT_BRACKET, 27, GLFW_RELEASE, 0, none},
        {"an action GLFW never sends", GLFW_KEY_S, 39, 7, 0, none},
        {"unknown key press", GLFW_KEY_UNKNOWN, 0, GLFW_PRESS, 0, none},
        {"X press: no command", GLFW_KEY_X, 53, GLFW_PRESS, 0, none},
        {"Escape press: no command", GLFW_KEY_ESCAPE, 9, GLFW_PRESS, 0, none},
        {"F11 repeat: no command", GLFW_KEY_F11, 95, GLFW_REPEAT, 0, none},
        {"code 400, past the last key", 400, 0, GLFW_PRESS, 0, none},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        setPose(*app.scene.camera, startPose());
        Pose expected = startPose();
        c.change(expected);
        onKey(app.window, c.key, c.scancode, c.action, c.mods);
        expectPose(expected, poseOf(*app.scene.camera));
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
        placeWindow(start);
        setPose(*app.scene.camera, startPose());
        for (const F12Event& e : events) {
            SCOPED_TRACE(e.name);
            onKey(app.window, GLFW_KEY_F12, e.scancode, e.action, e.mods);
            EXPECT_EQ(e.fullscreenAfter, app.isFullscreen);
            EXPECT_EQ(e.fullscreenAfter ? glfwGetPrimaryMonitor() : nullptr,
                      glfwGetWindowMonitor(app.window));
            expectWindowReaches(e.fullscreenAfter ? full : start);
            expectSaved(start);
            expectPose(startPose(), poseOf(*app.scene.camera));
        }
    }
}

// Full screen ignores size changes as far as the saved geometry goes: the projection follows
// the new size, and leaving full screen still restores the windowed geometry exactly.
TEST_F(ApplicationGLTest, SizeChangeInFullScreenKeepsTheSavedGeometry) {
    const Geometry start{120, 90, 800, 600};
    placeWindow(start);
    onKey(app.window, GLFW_KEY_F12, 96, GLFW_PRESS, 0);
    ASSERT_TRUE(app.isFullscreen);
    expectWindowReaches(primaryMonitorGeometry());

    onFramebufferSize(app.window, 1280, 720);
    EXPECT_EQ(Scene::projectionFor(1280, 720), app.scene.projection);
    expectSaved(start);
    EXPECT_TRUE(app.isFullscreen);

    onKey(app.window, GLFW_KEY_F12, 96, GLFW_PRESS, 0);
    EXPECT_FALSE(app.isFullscreen);
    expectWindowReaches(start);
    expectSaved(start);
}

// A zero width or height (a minimised window) keeps the viewport and projection; any other size
// takes both over.
TEST_F(ApplicationGLTest, FramebufferSizesWithAZeroAreIgnored) {
    struct SizeCase {
        const char* name;
        int width, height;
        bool taken;
    };
    const SizeCase cases[] = {
        {"1024 x 768", 1024, 768, true},
        {"0 x 0", 0, 0, false},
        {"640 x 0", 640, 0, false},
        {"0 x 480", 0, 480, false},
        {"1 x 1", 1, 1, true},
        {"0 x 1", 0, 1, false},
        {"a tall 300 x 2000", 300, 2000, true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::mat4 before = app.scene.projection;
        GLint viewportBefore[4];
        glGetIntegerv(GL_VIEWPORT, viewportBefore);

        onFramebufferSize(app.window, c.width, c.height);

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (c.taken) {
            EXPECT_EQ(Scene::projectionFor(c.width, c.height), app.scene.projection);
            EXPECT_EQ(c.width, viewport[2]);
            EXPECT_EQ(c.height, viewport[3]);
        } else {
            EXPECT_EQ(before, app.scene.projection);
            EXPECT_EQ(viewportBefore[2], viewport[2]);
            EXPECT_EQ(viewportBefore[3], viewport[3]);
        }
    }
}

// Motion and buttons, including values no pointer produces, change nothing at all.
TEST_F(ApplicationGLTest, MouseEventsChangeNothing) {
    const double inf = INFINITY;
    const double nan = NAN;
    struct MouseCase {
        const char* name;
        std::function<void(GLFWwindow*)> send;
    };
    const MouseCase cases[] = {
        {"move to the centre", [](GLFWwindow* w) { onCursorPos(w, 400.0, 300.0); }},
        {"move far outside", [](GLFWwindow* w) { onCursorPos(w, -1e9, 1e9); }},
        {"move to nan, inf", [=](GLFWwindow* w) { onCursorPos(w, nan, inf); }},
        {"left press",
         [](GLFWwindow* w) { onMouseButton(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0); }},
        {"left release",
         [](GLFWwindow* w) { onMouseButton(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0); }},
        {"right press with shift",
         [](GLFWwindow* w) {
             onMouseButton(w, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, GLFW_MOD_SHIFT);
         }},
        {"middle release",
         [](GLFWwindow* w) { onMouseButton(w, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_RELEASE, 0); }},
        {"last button, odd action",
         [](GLFWwindow* w) { onMouseButton(w, GLFW_MOUSE_BUTTON_LAST, 5, 0x3f); }},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        setPose(*app.scene.camera, startPose());
        const glm::mat4 projection = app.scene.projection;
        const Geometry saved{app.savedX, app.savedY, app.savedWidth, app.savedHeight};
        c.send(app.window);
        expectPose(startPose(), poseOf(*app.scene.camera));
        EXPECT_EQ(projection, app.scene.projection);
        EXPECT_FALSE(app.isFullscreen);
        expectSaved(saved);
    }
}

// 10,000 random key events, F12 among them often enough to toggle full screen many times. The
// toggles are not waited for: the X server takes them as fast as they come.
TEST_F(ApplicationGLTest, RandomKeysKeepTheCameraSound) {
    const Geometry start{60, 40, 800, 600};
    placeWindow(start);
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
        onKey(app.window, key, i, action, anyMods(random));
        if (wasFullscreen != app.isFullscreen)
            ++toggles;
        ASSERT_TRUE(isFinite(app.scene.projection)) << "event " << i;
        ASSERT_LT(orthonormalError(*app.scene.camera), 1e-3f) << "event " << i << ", key " << key;
        ASSERT_TRUE(std::isfinite(app.scene.camera->speed)) << "event " << i;
    }
    EXPECT_GT(toggles, 50);

    // The saved geometry survived the burst, and leaving full screen still lands on it.
    expectSaved(start);
    if (app.isFullscreen)
        onKey(app.window, GLFW_KEY_F12, 0, GLFW_PRESS, 0);
    expectWindowReaches(start);
}

// 1,000 random framebuffer sizes, a fifth of the widths and heights 0: the projection is always
// finite and always that of the last size without a zero.
TEST_F(ApplicationGLTest, RandomFramebufferSizesKeepAValidProjection) {
    std::mt19937 random(977u);
    std::uniform_int_distribution<int> anySide(1, 4096);
    std::bernoulli_distribution zero(0.2);
    int lastWidth = 800;
    int lastHeight = 600;
    int bothZero = 0;
    int oneZero = 0;
    for (int i = 0; i < 1000; ++i) {
        const int width = zero(random) ? 0 : anySide(random);
        const int height = zero(random) ? 0 : anySide(random);
        onFramebufferSize(app.window, width, height);
        if (width != 0 && height != 0) {
            lastWidth = width;
            lastHeight = height;
        } else if (width == 0 && height == 0) {
            ++bothZero;
        } else {
            ++oneZero;
        }
        ASSERT_TRUE(isFinite(app.scene.projection)) << width << " x " << height;
        ASSERT_EQ(Scene::projectionFor(lastWidth, lastHeight), app.scene.projection)
            << "after " << width << " x " << height;
    }
    EXPECT_GT(bothZero, 10);  // 0 x 0 came up, and w x 0 or 0 x h many times
    EXPECT_GT(oneZero, 100);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(lastWidth, viewport[2]);
    EXPECT_EQ(lastHeight, viewport[3]);
}
