// The desktop program's side of WindowPlatform.h: GLFW's default context (no context hint) in a
// window kept hidden until the context is checked, GLEW with the program's own check, and the
// window tied to its desktop entry (WindowIdentity) with the Wayland checks (WaylandSession).
// Linked with WindowPlatformGLFW.cpp.
#include "app/WindowPlatform.h"

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/OpenGLSupport.h"
#include "app/WaylandSession.h"
#include "app/WindowIdentity.h"

namespace windowplatform {

// GLFW's defaults for the context: no version or profile asked for. The window stays hidden until
// its context has been checked: one that falls short is replaced by the ES fallback's window
// (hintFallback), and is never seen.
void hintContext() {
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
}

void showWindow(GLFWwindow* window) {
    glfwShowWindow(window);
}

std::string loadOpenGL() {
    return OpenGLSupport::loadDesktop();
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

}  // namespace windowplatform
