// Opening and closing the one window of a test program or benchmark (Window.h).
#include "tests/support/Window.h"

#include <cstdio>
#include <string>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#if defined(ORVANEL_GLES)
#include "app/ESVersion.h"
#else
#include "app/OpenGLSupport.h"
#endif

namespace {

void report(const WindowOptions& options, const char* what) {
    const char* description = nullptr;
    glfwGetError(&description);
    std::fprintf(stderr, "%s: cannot %s: %s\n", options.who, what,
                 description ? description : "no reason given");
}

void stepDone(const WindowOptions& options, const char* step) {
    if (options.afterStep)
        options.afterStep(step);
}

#if defined(ORVANEL_GLES)
// The ES test programs: an OpenGL ES 3.0 context, created through EGL as Mesa offers it on X11.
void hintContext() {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
}

// The ES entry points are linked from libGLESv2: there is nothing to load, only the version
// to check.
std::string shortfall() {
    return esVersionShortfall("OpenGL ES 3.0 or later", "context");
}
#else
void hintContext() {
}  // GLFW's defaults, as the program has them

// The program's own decision: GLEW's code alone would refuse an EGL context on Wayland.
std::string shortfall() {
    OpenGLSupport support;
    support.inspect(glewInit());
    return support.shortfall();
}
#endif

}  // namespace

GLFWwindow* openWindow(const WindowOptions& options) {
    if (!glfwInit()) {
        report(options, "initialise GLFW (run under xvfb-run)");
        return nullptr;
    }
    stepDone(options, "glfwInit");
    hintContext();
    if (!options.visible)
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window =
        glfwCreateWindow(options.width, options.height, options.title, nullptr, nullptr);
    glfwDefaultWindowHints();
    if (!window) {
        report(options, "open a window");
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    stepDone(options, "window and GL context");
    const std::string reason = shortfall();
    if (!reason.empty()) {
        std::fprintf(stderr, "%s: %s\n", options.who, reason.c_str());
        closeWindow(window);
        return nullptr;
    }
    stepDone(options, "GLEW");
    return window;
}

void closeWindow(GLFWwindow* window) {
    // Events are processed once more before the window goes: GLFW 3.4 on Wayland can crash in
    // glfwTerminate when the last call before it was glfwSwapBuffers with no glfwPollEvents since.
    glfwPollEvents();
    glfwDestroyWindow(window);
    glfwTerminate();
}
