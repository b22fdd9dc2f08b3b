// The desktop side of WindowPlatform.h: GLFW's default context (no hint), GLEW with the
// program's own check of the context, and full screen on the primary monitor at its current mode.
#include "app/WindowPlatform.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/Application.h"
#include "app/OpenGLSupport.h"

namespace windowplatform {

void hintContext() {
}  // GLFW's defaults: no version or profile asked for

// glfwGetError needs no error callback.
const char* lastError() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description;
}

std::string loadOpenGL() {
    OpenGLSupport support;
    support.inspect(glewInit());
    return support.shortfall();
}

void toggleFullscreen(Application& app) {
    if (!app.isFullscreen) {
        glfwGetWindowSize(app.window, &app.savedWidth, &app.savedHeight);
        glfwGetWindowPos(app.window, &app.savedX, &app.savedY);
        app.isFullscreen = true;
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) {
            app.isFullscreen = false;  // no monitor to fill: the window stays as it is
            return;
        }
        glfwSetWindowMonitor(app.window, monitor, 0, 0, mode->width, mode->height,
                             mode->refreshRate);
    } else {
        app.isFullscreen = false;
        glfwSetWindowMonitor(app.window, nullptr, app.savedX, app.savedY, app.savedWidth,
                             app.savedHeight, 0);
    }
}

}  // namespace windowplatform
