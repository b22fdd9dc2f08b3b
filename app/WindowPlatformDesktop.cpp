// The desktop program's side of WindowPlatform.h: GLFW's default context (no hint), GLEW with
// the program's own check of the context, and the window tied to its desktop entry
// (WindowIdentity) with the Wayland checks (WaylandSession). Linked with WindowPlatformGLFW.cpp.
#include "app/WindowPlatform.h"

#include "render/GL.h"

#include "app/OpenGLSupport.h"
#include "app/WaylandSession.h"
#include "app/WindowIdentity.h"

namespace windowplatform {

void hintContext() {
}  // GLFW's defaults: no version or profile asked for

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

}  // namespace windowplatform
