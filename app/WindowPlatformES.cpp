// The native OpenGL ES 3.0 window that the ES GL tests end their frames through: an ES 3.0
// context created through EGL as Mesa offers it on X11, whose entry points are linked from
// libGLESv2, so only its version is checked. Linked into the ES render library only, with
// WindowPlatformGLFW.cpp and WindowPlatformBare.cpp: no desktop entry, no icon embedded.
#include "app/WindowPlatform.h"

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/ESVersion.h"

namespace windowplatform {

void hintContext() {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
}

std::string loadOpenGL() {
    return esVersionShortfall("OpenGL ES 3.0 or later", "context");
}

}  // namespace windowplatform
