// The second context of WindowPlatform.h on Linux: a window whose context is OpenGL ES 3.0,
// created through the same API as the first (GLX or EGL, as GLFW chose: the two in one process are
// fragile), and the ES passes. GLEW loads the ES context's entry points too: the render code calls
// through GLEW's pointers, one copy for both APIs. GLEW loads by desktop version and extension
// names, which an ES context does not report, so here it is asked to look every name up; what
// decides is the version string ("OpenGL ES 3.x" makes every call of the ES passes core), and
// OpenGLSupport then checks that each entry point those passes call was found.
#include "app/WindowPlatform.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/OpenGLSupport.h"
#include "render/GLPlatform.h"

namespace {

std::string loadES() {
    glewExperimental = GL_TRUE;
    return OpenGLSupport::load(kOpenGLES);
}

}  // namespace

namespace windowplatform {

// GLFW_NATIVE_CONTEXT_API is GLX on X11 and EGL on Wayland; whichever made the first context
// makes the second.
LoadContext hintFallback(int creationApi) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, creationApi);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    return loadES;
}

// The first window is GLFW's default, a desktop OpenGL context: an ES one is the fallback's.
bool onFallback(GLFWwindow* window) {
    return glfwGetWindowAttrib(window, GLFW_CLIENT_API) == GLFW_OPENGL_ES_API;
}

}  // namespace windowplatform
