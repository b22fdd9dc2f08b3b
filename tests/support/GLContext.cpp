// One GL context for a whole test binary, created before the first test and destroyed after the
// last. GL_DEBUG_OUTPUT works without a debug context on Mesa, so every error the driver notices
// reaches the recorder below and fails the test that caused it.
#include "tests/support/GLContext.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/Window.h"

#if defined(ORVANEL_GLES)
#include <GLES2/gl2ext.h>  // KHR_debug, which Mesa offers in ES contexts
#define GL_DEBUG_TYPE_ERROR GL_DEBUG_TYPE_ERROR_KHR
#define GL_DEBUG_SOURCE_SHADER_COMPILER GL_DEBUG_SOURCE_SHADER_COMPILER_KHR
#endif

namespace {

GLFWwindow* sharedWindow = nullptr;
std::vector<std::string> errors;

// A failed compile is an outcome the program reports itself, not a misuse of GL: the compiler's
// messages are left out.
void GLAPIENTRY recordMessage(GLenum source, GLenum type, GLuint /*id*/, GLenum /*severity*/,
                              GLsizei length, const GLchar* message, const void* /*user*/) {
    if (type == GL_DEBUG_TYPE_ERROR && source != GL_DEBUG_SOURCE_SHADER_COMPILER)
        errors.emplace_back(message, static_cast<std::size_t>(length));
}

#if defined(ORVANEL_GLES)
// ES 3.0 has no debug output of its own; the KHR_debug extension gives the same, under the
// names ending in KHR.
void listenForErrors() {
    const auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKKHRPROC>(
        glfwGetProcAddress("glDebugMessageCallbackKHR"));
    if (!callback) {
        std::fprintf(stderr, "GL tests: the ES context has no KHR_debug: errors would go unseen\n");
        std::exit(1);
    }
    glEnable(GL_DEBUG_OUTPUT_KHR);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);  // errors arrive inside the call that made them
    callback(recordMessage, nullptr);
}
#else
void listenForErrors() {
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);  // errors arrive inside the call that made them
    glDebugMessageCallback(recordMessage, nullptr);
}
#endif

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

std::vector<std::string> takeErrors() {
    std::vector<std::string> taken;
    taken.swap(errors);
    return taken;
}

}  // namespace glcontext

void GLTest::SetUp() {
    glcontext::takeErrors();
}

void GLTest::TearDown() {
    for (const std::string& error : glcontext::takeErrors())
        ADD_FAILURE() << "GL error: " << error;
}
