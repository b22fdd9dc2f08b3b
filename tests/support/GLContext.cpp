// One GL context for a whole test binary, created before the first test and destroyed after the
// last. GL_DEBUG_OUTPUT works without a debug context on Mesa, so every error the driver notices
// reaches the recorder below and fails the test that caused it. A run registered as an ES run
// (ORVANEL_TEST_ON_ES in its environment, tests/CMakeLists.txt) stops at once if the program's
// choice did not fall back: its cases would silently test the desktop passes again.
#include "tests/support/GLContext.h"

#include <cstdio>
#include <cstdlib>

#include "render/GLPlatform.h"
#include "tests/support/Window.h"

namespace {

GLFWwindow* sharedWindow = nullptr;
std::vector<std::string> errors;
bool shrunk = false;  // by shrinkWindow, until restoreWindow

// A failed compile is an outcome the program reports itself, not a misuse of GL: the compiler's
// messages are left out.
void GLAPIENTRY recordMessage(GLenum source, GLenum type, GLuint /*id*/, GLenum /*severity*/,
                              GLsizei length, const GLchar* message, const void* /*user*/) {
    if (type == GL_DEBUG_TYPE_ERROR && source != GL_DEBUG_SOURCE_SHADER_COMPILER)
        errors.emplace_back(message, static_cast<std::size_t>(length));
}

// ES 3.0 has no debug output of its own; the KHR_debug extension gives the same under the names
// ending in KHR, with the same values for the enums.
void listenForErrors() {
    auto callback = glDebugMessageCallback;
    if (glcontext::es()) {
        callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(
            glfwGetProcAddress("glDebugMessageCallbackKHR"));
    }
    if (!callback) {
        std::fprintf(stderr, "GL tests: the context has no debug output: errors would go unseen\n");
        std::exit(1);
    }
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);  // errors arrive inside the call that made them
    callback(recordMessage, nullptr);
}

void requireTheExpectedApi() {
    const bool wanted = std::getenv("ORVANEL_TEST_ON_ES") != nullptr;
    if (wanted != glcontext::es()) {
        std::fprintf(stderr, "GL tests: registered to run on %s, but the program chose %s\n",
                     wanted ? kOpenGLES.name : kDesktopOpenGL.name, glplatform::current().name);
        std::exit(1);
    }
}

class ContextEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        WindowOptions options;
        options.who = "GL tests";
        options.title = "Orvanel tests";
        options.visible = false;  // nothing to show; the framebuffer is real
        sharedWindow = openWindow(options);
        if (!sharedWindow)
            std::exit(1);  // the line above says why; no test can run without a context
        requireTheExpectedApi();
        listenForErrors();
    }

    void TearDown() override {
        closeWindow(sharedWindow);
        sharedWindow = nullptr;
    }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ContextEnvironment);

}  // namespace

namespace glcontext {

GLFWwindow* window() {
    return sharedWindow;
}

bool es() {
    return &glplatform::current() == &kOpenGLES;
}

std::vector<std::string> takeErrors() {
    std::vector<std::string> taken;
    taken.swap(errors);
    return taken;
}

// Mesa reads the window's size again after a swap, so one swap after the resize (of a frame that
// no test reads) puts the next frame on a surface of the new size.
void resizeSurface(int width, int height) {
    glfwSetWindowSize(sharedWindow, width, height);
    glfwSwapBuffers(sharedWindow);
}

void shrinkWindow() {
    if (!shrunk && es())
        resizeSurface(1, 1);
    shrunk = es();
}

void restoreWindow() {
    if (shrunk)
        resizeSurface(800, 600);
    shrunk = false;
}

}  // namespace glcontext

void GLTest::SetUp() {
    glcontext::takeErrors();
}

void GLTest::TearDown() {
    glcontext::restoreWindow();
    for (const std::string& error : glcontext::takeErrors())
        ADD_FAILURE() << "GL error: " << error;
}
