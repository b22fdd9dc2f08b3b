// Opening and closing the one window of a test program or benchmark (Window.h), with the
// program's own run-time choice of the context (app/ContextChoice.h): GLFW's default one where
// it can run the fountain, otherwise the OpenGL ES 3.0 fallback's.
#include "tests/support/Window.h"

#include <cstdio>
#include <string>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/ContextChoice.h"
#include "app/OpenGLSupport.h"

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

GLFWwindow* createWindow(const WindowOptions& options) {
    if (!options.visible)
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window =
        glfwCreateWindow(options.width, options.height, options.title, nullptr, nullptr);
    glfwDefaultWindowHints();
    if (window)
        glfwMakeContextCurrent(window);
    return window;
}

// The program's own choice of the context (app/ContextChoice.h) on a window of `options`; where
// no context can run the fountain, one line on standard error.
GLFWwindow* chooseContext(const WindowOptions& options) {
    ContextChoice choice([&options] { return createWindow(options); }, glfwDestroyWindow,
                         [] {
                             const char* description = nullptr;
                             glfwGetError(&description);
                             return description;
                         });
    GLFWwindow* window = choice.first();
    if (window) {
        stepDone(options, "window and GL context");
        window = choice.settle(window, OpenGLSupport::loadDesktop);
    }
    if (!window)
        std::fprintf(stderr, "%s: %s\n", options.who, choice.failure().c_str());
    return window;
}

}  // namespace

GLFWwindow* openWindow(const WindowOptions& options) {
    if (!glfwInit()) {
        report(options, "initialise GLFW (run under xvfb-run)");
        return nullptr;
    }
    stepDone(options, "glfwInit");
    GLFWwindow* window = chooseContext(options);
    if (!window) {
        glfwTerminate();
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
