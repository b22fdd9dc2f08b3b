// The window's last steps, in the order GLFW needs them.
#include "app/WindowCloser.h"

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/WindowPlatform.h"

// GLFW 3.4 on Wayland can crash inside glfwTerminate (in wl_display_disconnect) when the last
// call before it was a buffer swap: the compositor's answers to that swap are still queued. One
// more round of events drains them, on a connection that still holds (a broken one can drain
// nothing, see windowplatform::displayHolds). The handlers go first, so none of those events
// reaches a scene that was released already, or one that a failed start never finished.
void WindowCloser::operator()(GLFWwindow* window) const {
    glfwSetFramebufferSizeCallback(window, nullptr);
    glfwSetKeyCallback(window, nullptr);
    glfwSetCursorPosCallback(window, nullptr);
    glfwSetMouseButtonCallback(window, nullptr);
    if (windowplatform::displayHolds())
        glfwPollEvents();
    glfwDestroyWindow(window);
}
