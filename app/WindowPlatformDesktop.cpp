// The desktop side of WindowPlatform.h: GLFW's default context (no hint), GLEW with the
// program's own check of the context, full screen on the primary monitor at its current mode,
// and the window tied to its desktop entry (WindowIdentity) with the Wayland checks
// (WaylandSession). Built with ORVANEL_GLES for the native ES GL tests, it asks for an OpenGL ES
// 3.0 context through EGL instead, only checks its version, and leaves the window unnamed: that
// build is the GL tests' window, with no desktop entry and no icon embedded.
#include "app/WindowPlatform.h"

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/Application.h"
#if !defined(ORVANEL_GLES)
#include "app/OpenGLSupport.h"
#include "app/WaylandSession.h"
#include "app/WindowIdentity.h"
#endif

namespace windowplatform {

#if defined(ORVANEL_GLES)
void hintContext() {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
}

// The ES entry points are linked from libGLESv2: only the version is left to check.
std::string loadOpenGL() {
    const GLubyte* version = glGetString(GL_VERSION);
    const std::string text = version ? reinterpret_cast<const char*>(version) : "";
    if (text.compare(0, 11, "OpenGL ES 3") != 0)
        return "OpenGL ES 3.0 or later is needed, the context offers \"" + text + "\"";
    return "";
}
#else
void hintContext() {
}  // GLFW's defaults: no version or profile asked for
#endif

// glfwGetError needs no error callback.
const char* lastError() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description;
}

#if !defined(ORVANEL_GLES)
std::string loadOpenGL() {
    OpenGLSupport support;
    support.inspect(glewInit());
    return support.shortfall();
}

void checkWindowSystem() {
    WaylandSession::checkSeat();
}

void hintIdentity() {
    WindowIdentity::hint();
}

void showIcon(GLFWwindow* window) {
    WindowIdentity::showIcon(window);
}

// On X11, Xlib itself ends the process with its own line when the server goes away.
std::string lostDisplay() {
    const std::string cause = WaylandSession::lostConnection();
    return cause.empty() ? cause : "lost the connection to the Wayland compositor: " + cause;
}
#else
void checkWindowSystem() {
}

void hintIdentity() {
}

void showIcon(GLFWwindow*) {
}

std::string lostDisplay() {
    return std::string();
}
#endif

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
