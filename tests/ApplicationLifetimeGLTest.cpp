// The Application's lifetime on a real display, GLFW started and ended by the Application itself
// as in the program (so not on the GL tests' shared window, which that end would close): start()
// primes the clock; a start that fails at any step, and one that went well, leave GLFW ended with
// no call into it after its end and no cleanup by the caller; shutdown() leaves an Application
// that starts again. Run on desktop OpenGL and, as ApplicationLifetimeGLTestES, on the ES fallback.
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/Application.h"
#include "render/GLPlatform.h"
#include "render/ParticleSystem.h"
#include "render/Resource.h"
#include "render/ResourceIds.h"
#include "tests/support/Bits.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/Constants.h"

#include <X11/Xlib.h>  // last: its macros (Bool, Status, None) would rename what follows

namespace {

using reference::kTick;

// Xvfb, as xvfb-run starts it, resets itself whenever its last client leaves and refuses
// connections while it does: each Application's end would leave it so. A connection of the test's
// own, held for the whole run, keeps the display up as a desktop session does.
class DisplayHeld : public ::testing::Environment {
  public:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(nullptr, display_) << "no X display: run under xvfb-run";
    }
    void TearDown() override {
        if (display_)
            XCloseDisplay(display_);
    }

  private:
    Display* display_ = nullptr;
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DisplayHeld);

std::vector<std::string> glfwErrors;

void recordGLFWError(int code, const char* description) {
    glfwErrors.push_back(std::to_string(code) + " " + description);
}

// Every error GLFW reports while `step` runs, "CODE DESCRIPTION" each.
template <typename Step> std::vector<std::string> glfwErrorsDuring(Step&& step) {
    glfwErrors.clear();
    glfwSetErrorCallback(recordGLFWError);
    step();
    glfwSetErrorCallback(nullptr);
    return glfwErrors;
}

// True once GLFW has ended: its calls then report GLFW_NOT_INITIALIZED and do nothing.
bool glfwEnded() {
    glfwGetError(nullptr);  // forgets what came before
    glfwGetCurrentContext();
    return glfwGetError(nullptr) == GLFW_NOT_INITIALIZED;
}

// Ends the Application and checks that it ended whole and in order: GLFW ended, and no call went
// into GLFW after that (each would report GLFW_NOT_INITIALIZED), nor any other that GLFW refused.
void expectEndsCleanly(std::optional<Application>& app) {
    const std::vector<std::string> errors = glfwErrorsDuring([&] { app.reset(); });
    EXPECT_TRUE(errors.empty()) << "GLFW reported, first: " << errors.front();
    EXPECT_TRUE(glfwEnded()) << "GLFW still runs after the Application ended";
}

// The program's own choice of the context must have taken the path its ctest registration names.
void expectTheRegisteredApi() {
    const bool onES = std::getenv("ORVANEL_TEST_ON_ES") != nullptr;
    EXPECT_EQ(onES ? &kOpenGLES : &kDesktopOpenGL, &glplatform::current())
        << "the program chose " << glplatform::current().name;
}

// How a resource is broken: replaced by a line of text, from which no shader compiles and no
// picture decodes, or left out of the table, as if the build had not embedded it.
enum class Broken { byText, leftOut };

// The shipped resources with the ones named broken, for as long as it lives.
class BrokenResources {
  public:
    BrokenResources(const char* type, std::vector<unsigned short> ids, Broken how) {
        for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
            EmbeddedResource r = kEmbeddedResources[i];
            bool named = false;
            for (unsigned short id : ids)
                named = named || (type == std::string(r.type) && id == r.id);
            if (named && how == Broken::leftOut)
                continue;
            if (named)
                r = {r.type, r.id, kText, sizeof kText - 1};
            table_.push_back(r);
        }
        useResourceTable(table_.data(), table_.size());
    }
    BrokenResources(const BrokenResources&) = delete;
    BrokenResources& operator=(const BrokenResources&) = delete;
    ~BrokenResources() { useResourceTable(nullptr, 0); }

  private:
    static constexpr unsigned char kText[] = "neither a shader nor a picture\n";
    std::vector<EmbeddedResource> table_;
};

// Without a display variable GLFW finds nothing to connect to, for as long as it lives.
class NoDisplay {
  public:
    NoDisplay() {
        for (Saved& s : saved_) {
            const char* value = std::getenv(s.name);
            s.set = value != nullptr;
            s.value = value ? value : "";
            unsetenv(s.name);
        }
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;
    ~NoDisplay() {
        for (const Saved& s : saved_) {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
        }
    }

  private:
    struct Saved {
        const char* name;
        bool set = false;
        std::string value;
    };
    Saved saved_[2] = {{"DISPLAY", false, ""}, {"WAYLAND_DISPLAY", false, ""}};
};

}  // namespace

// start() exactly as run() calls it: the clock is primed at the moment of the call with nothing
// accumulated, and a tick is 1/60 s, so one second and half a tick of wall time later the first
// frame runs sixty ticks and leaves half a tick. What start() made goes with the Application.
TEST(ApplicationLifetimeGLTest, StartPrimesTheClockAtSixtyTicksASecond) {
    std::optional<Application> app(std::in_place);
    const double before = glfwGetTime();
    app->start();
    const double after = glfwGetTime();
    ASSERT_NE(nullptr, app->scene.particles) << "start did not build the scene";
    expectTheRegisteredApi();
    EXPECT_GE(app->lastTime, before);
    EXPECT_LE(app->lastTime, after);
    EXPECT_EQ(0.0, app->accumulator);
    EXPECT_EQ(1.0 / 60.0, app->fixedStep);  // written out on purpose, not Application::kFixedStep

    app->advanceClock(app->lastTime + 1.0 + 0.5 / 60.0);
    float expectedTime = 0.0f;
    for (int t = 0; t < 60; ++t)
        expectedTime = expectedTime + kTick;
    EXPECT_EQ(bits(expectedTime), bits(app->scene.particles->time));
    EXPECT_NEAR(0.5, app->accumulator, 1e-6);

    app->frame();  // a whole frame, as the program's run ends after one
    expectEndsCleanly(app);
}

// Each step of the start failing in turn, from GLFW itself to the scene's last piece: the one line
// the program prints, and an end with nothing left over, whatever the step had made (nothing; a
// hidden window; a shown window and a context; a shader program without particles). After each a
// new Application starts, as it would in a fresh process.
TEST(ApplicationLifetimeGLTest, AStartThatFailsLeavesNothingBehind) {
    const std::string shaderFailure = "orvanel: the particle shader program could not be built "
                                      "(the driver's log is above, on standard output)";
    const std::string unreadable = ": not a picture format that can be read";
    const std::string absent = ": it is not in the executable";
    const std::string icon = "orvanel: cannot load the window icon, resource \"IMAGE\" 104";
    const std::string sprite = "orvanel: cannot load the sprite picture, resource \"IMAGE\" 103";
    struct FailureCase {
        const char* name;
        const char* type;  // the broken resources' type, or nullptr: the display is missing
        std::vector<unsigned short> ids;
        std::string message;  // the whole line, or with no type its start: the rest is GLFW's
        Broken how = Broken::byText;
    };
    const FailureCase cases[] = {
        {"no display: GLFW does not start", nullptr, {}, "orvanel: cannot initialise GLFW: "},
        {"the window icon, in the hidden window's set-up",
         "IMAGE",
         {ORVANEL_RESOURCE_ICON},
         icon + unreadable},
        {"the window icon absent",
         "IMAGE",
         {ORVANEL_RESOURCE_ICON},
         icon + absent,
         Broken::leftOut},
        {"the vertex shader, once the window shows",
         "SHADER",
         {ORVANEL_RESOURCE_VERTEX_SHADER, ORVANEL_RESOURCE_VERTEX_SHADER_ES},
         shaderFailure},
        {"the sprite, with the shader program built",
         "IMAGE",
         {ORVANEL_RESOURCE_SPRITE},
         sprite + unreadable},
        {"the sprite absent", "IMAGE", {ORVANEL_RESOURCE_SPRITE}, sprite + absent, Broken::leftOut},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Application> app(std::in_place);
        std::string message;
        {
            std::optional<NoDisplay> noDisplay;
            std::optional<BrokenResources> broken;
            if (c.type)
                broken.emplace(c.type, c.ids, c.how);
            else
                noDisplay.emplace();
            captureStdout([&] {  // the driver's shader logs
                try {
                    app->start();
                } catch (const std::runtime_error& e) {
                    message = e.what();
                }
            });
        }
        if (c.type)
            EXPECT_EQ(c.message, message);
        else
            EXPECT_EQ(0u, message.rfind(c.message, 0)) << "the start ended with: " << message;
        expectEndsCleanly(app);

        app.emplace();
        app->start();
        EXPECT_NE(nullptr, app->scene.particles) << "the next start did not build the scene";
        expectEndsCleanly(app);
    }
}

// shutdown() releases what start() made, as the Application's end would, and leaves an
// Application that starts again and runs, its window and GLFW its own once more.
TEST(ApplicationLifetimeGLTest, ShutdownLeavesAnApplicationThatStartsAgain) {
    std::optional<Application> app(std::in_place);
    app->start();
    app->frame();
    const std::vector<std::string> errors = glfwErrorsDuring([&] { app->shutdown(); });
    EXPECT_TRUE(errors.empty()) << "GLFW reported, first: " << errors.front();
    EXPECT_EQ(nullptr, app->window);
    EXPECT_EQ(nullptr, app->scene.particles);
    EXPECT_TRUE(glfwEnded()) << "GLFW still runs after shutdown()";

    app->start();
    ASSERT_NE(nullptr, app->window);
    EXPECT_EQ(&*app, glfwGetWindowUserPointer(app->window));
    app->frame();
    EXPECT_FALSE(glfwWindowShouldClose(app->window));
    expectEndsCleanly(app);
}
