// ESFallback.h on Linux, where GLFW offers OpenGL ES contexts through GLX and EGL alike. GLEW
// loads the ES context's entry points too: the render code calls through GLEW's pointers, one
// copy for both APIs. GLEW loads by desktop version and extension names, which an ES context
// does not report, so here it is asked to look every name up; what decides is the version string
// ("OpenGL ES 3.x" makes every call of the ES passes core), and OpenGLSupport then checks that
// each entry point those passes call was found.
#include "app/ESFallback.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/OpenGLSupport.h"
#include "render/GLPlatform.h"

namespace esfallback {

// GLFW_NATIVE_CONTEXT_API is GLX on X11 and EGL on Wayland; whichever made the first context
// makes the second.
bool hint(int creationApi) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, creationApi);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    return true;
}

bool opened(GLFWwindow* window) {
    return glfwGetWindowAttrib(window, GLFW_CLIENT_API) == GLFW_OPENGL_ES_API;
}

std::string load() {
    glewExperimental = GL_TRUE;
    OpenGLSupport support;
    support.inspect(glewInit());
    const std::string shortfall = support.shortfall();
    if (shortfall.empty())
        glplatform::use(kOpenGLES);
    return shortfall;
}

// In the words of OpenGLSupport's shortfalls, so the line reads the same however it failed.
std::string noDesktopContext(const char* description) {
    std::string reason = "OpenGL 4.0 or later is needed, the driver made no OpenGL context";
    if (description)
        reason += std::string(" (") + description + ")";
    return reason;
}

std::string unavailable(const char* description) {
    return std::string("no OpenGL ES 3.0 context either: ") +
           (description ? description : "no reason given");
}

}  // namespace esfallback
