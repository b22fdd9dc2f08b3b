// Opening and closing the one window of a test program or benchmark (Window.h), with the
// program's own run-time choice of the context: GLFW's default one where it can run the
// fountain, otherwise the OpenGL ES 3.0 fallback's (app/ESFallback.h).
#include "tests/support/Window.h"

#include <cstdio>
#include <string>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/ESFallback.h"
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

// The ES fallback's window, its context created through `creationApi`, as the program makes it;
// nullptr, with a line on standard error that names `desktop` (why the desktop context could not
// serve) and the ES shortfall, when it cannot run the fountain either.
GLFWwindow* openOnES(const WindowOptions& options, int creationApi, const std::string& desktop) {
    if (!esfallback::hint(creationApi)) {
        glfwDefaultWindowHints();
        std::fprintf(stderr, "%s: %s\n", options.who, desktop.c_str());
        return nullptr;
    }
    GLFWwindow* window = createWindow(options);
    if (!window) {
        const char* description = nullptr;
        glfwGetError(&description);
        std::fprintf(stderr, "%s: %s; %s\n", options.who, desktop.c_str(),
                     esfallback::unavailable(description).c_str());
        return nullptr;
    }
    const std::string es = esfallback::load();
    if (!es.empty()) {
        std::fprintf(stderr, "%s: %s; %s\n", options.who, desktop.c_str(), es.c_str());
        glfwDestroyWindow(window);
        return nullptr;
    }
    return window;
}

// The desktop window's context where it can run the fountain, otherwise the ES fallback's in its
// place; where the driver makes no desktop context at all (an ES-only stack), the ES one alone.
GLFWwindow* chooseContext(const WindowOptions& options) {
    GLFWwindow* window = createWindow(options);
    if (!window) {
        const char* description = nullptr;
        glfwGetError(&description);
        return openOnES(options, GLFW_NATIVE_CONTEXT_API,
                        esfallback::noDesktopContext(description));
    }
    stepDone(options, "window and GL context");
    const std::string desktop = OpenGLSupport::loadDesktop();
    if (desktop.empty())
        return window;
    const int creationApi = glfwGetWindowAttrib(window, GLFW_CONTEXT_CREATION_API);
    glfwDestroyWindow(window);
    return openOnES(options, creationApi, desktop);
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
