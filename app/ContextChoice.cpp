// The two steps of the context's choice, the window of the second context that stands in for the
// desktop one, and the one line that says why neither could serve.
#include "app/ContextChoice.h"

#include <utility>

#include <GLFW/glfw3.h>

namespace {

// Why the desktop context could not serve where GLFW could make none at all, from GLFW's
// description: in the words of OpenGLSupport's shortfalls, so the line reads the same however it
// failed.
std::string noDesktopContext(const char* description) {
    std::string reason = "OpenGL 4.0 or later is needed, the driver made no OpenGL context";
    if (description)
        reason += std::string(" (") + description + ")";
    return reason;
}

// Why the fallback's window could not be created, from GLFW's description.
std::string unavailable(const char* description) {
    return std::string("no OpenGL ES 3.0 context either: ") +
           (description ? description : "no reason given");
}

}  // namespace

ContextChoice::ContextChoice(OpenWindow open, CloseWindow close, LastError lastError)
    : open_(std::move(open)), close_(std::move(close)), lastError_(std::move(lastError)) {
}

GLFWwindow* ContextChoice::first() {
    GLFWwindow* window = open_();
    if (window)
        return window;
    const char* const description = lastError_();  // read once: reading clears it
    const windowplatform::LoadContext loadES =
        windowplatform::hintFallback(GLFW_NATIVE_CONTEXT_API);
    if (!loadES)
        return fail(std::string("cannot open a window") +
                    (description ? std::string(": ") + description : std::string()));
    return openOnES(loadES, noDesktopContext(description));
}

GLFWwindow* ContextChoice::settle(GLFWwindow* window, const LoadDesktop& loadDesktop) {
    if (windowplatform::onFallback(window))
        return window;  // first() found no desktop context and has loaded the ES one
    const std::string shortfall = loadDesktop();
    if (shortfall.empty())
        return window;
    const int creationApi = glfwGetWindowAttrib(window, GLFW_CONTEXT_CREATION_API);
    close_(window);  // still hidden: the ES window takes its place unseen
    const windowplatform::LoadContext loadES = windowplatform::hintFallback(creationApi);
    if (!loadES)
        return fail(shortfall);
    return openOnES(loadES, shortfall);
}

// A window whose context is OpenGL ES 3.0 (the fallback's hints are given), with the same hints
// otherwise, loaded and checked by `loadES`; `desktop` says why the desktop context could not
// serve.
GLFWwindow* ContextChoice::openOnES(windowplatform::LoadContext loadES,
                                    const std::string& desktop) {
    GLFWwindow* window = open_();
    if (!window)
        return fail(desktop + "; " + unavailable(lastError_()));
    const std::string reason = loadES();
    if (reason.empty())
        return window;
    close_(window);
    return fail(desktop + "; " + reason);
}

GLFWwindow* ContextChoice::fail(const std::string& why) {
    failure_ = why;
    return nullptr;
}
