// The two steps of the context's choice and the ES window that stands in for the desktop one.
#include "app/ContextChoice.h"

#include <utility>

#include <GLFW/glfw3.h>

#include "app/ESFallback.h"

ContextChoice::ContextChoice(OpenWindow open, LastError lastError)
    : open_(std::move(open)), lastError_(std::move(lastError)) {
}

GLFWwindow* ContextChoice::first() {
    GLFWwindow* window = open_();
    if (window)
        return window;
    const char* const description = lastError_();  // read once: reading clears it
    if (!esfallback::hint(GLFW_NATIVE_CONTEXT_API))
        return fail(std::string("cannot open a window") +
                    (description ? std::string(": ") + description : std::string()));
    return openOnES(esfallback::noDesktopContext(description));
}

GLFWwindow* ContextChoice::settle(GLFWwindow* window, const LoadDesktop& loadDesktop) {
    if (esfallback::opened(window))
        return window;  // first() found no desktop context and has loaded the ES one
    const std::string shortfall = loadDesktop();
    if (shortfall.empty())
        return window;
    const int creationApi = glfwGetWindowAttrib(window, GLFW_CONTEXT_CREATION_API);
    glfwDestroyWindow(window);  // still hidden: the ES window takes its place unseen
    if (!esfallback::hint(creationApi))
        return fail(shortfall);
    return openOnES(shortfall);
}

// A window whose context is OpenGL ES 3.0 (the fallback's hints are given), with the same hints
// otherwise, loaded and checked; `desktop` says why the desktop context could not serve.
GLFWwindow* ContextChoice::openOnES(const std::string& desktop) {
    GLFWwindow* window = open_();
    if (!window)
        return fail(desktop + "; " + esfallback::unavailable(lastError_()));
    const std::string reason = esfallback::load();
    if (reason.empty())
        return window;
    glfwDestroyWindow(window);
    return fail(desktop + "; " + reason);
}

GLFWwindow* ContextChoice::fail(const std::string& why) {
    failure_ = why;
    return nullptr;
}
