// The part of WindowPlatform.h that the desktop program has from a real GLFW, whichever context
// it runs on: its error text, and full screen on the primary monitor at its current mode.
// Linked with WindowPlatformDesktop.cpp; the browser has its own.
#include "app/WindowPlatform.h"

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/Application.h"

namespace windowplatform {

// glfwGetError needs no error callback.
const char* lastError() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description;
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
