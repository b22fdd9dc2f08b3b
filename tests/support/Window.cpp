// Opening and closing the one window of a test program or benchmark (Window.h).
#include "tests/support/Window.h"

#include <cstdio>
#include <string>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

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

}  // namespace

GLFWwindow* openWindow(const WindowOptions& options) {
    if (!glfwInit()) {
        report(options, "initialise GLFW (run under xvfb-run)");
        return nullptr;
    }
    stepDone(options, "glfwInit");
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
    // The program's own decision: GLEW's code alone would refuse an EGL context on Wayland.
    OpenGLSupport support;
    support.inspect(glewInit());
    const std::string shortfall = support.shortfall();
    if (!shortfall.empty()) {
        std::fprintf(stderr, "%s: %s\n", options.who, shortfall.c_str());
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
