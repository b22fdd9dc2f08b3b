// The window's names and icon, given to GLFW. GLFW 3.3 knows no Wayland app id (and Debian's
// GLFW 3.3 has no Wayland platform), so that hint and the platform test exist only from 3.4.
#include "app/WindowIdentity.h"

#include <vector>

#include <GLFW/glfw3.h>

#include "render/EmbeddedPicture.h"

void WindowIdentity::hint() {
#ifdef GLFW_WAYLAND_APP_ID
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, kAppId);
#endif
    // Without them GLFW names the class after the title, and the instance after RESOURCE_NAME
    // when that is set: the desktop entry would then match only as long as the title does.
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kClassName);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kInstanceName);
}

void WindowIdentity::showIcon(GLFWwindow* window) {
#ifdef GLFW_PLATFORM_WAYLAND
    if (glfwGetPlatform() == GLFW_PLATFORM_WAYLAND)
        return;  // GLFW would only record an error there
#endif
    const EmbeddedPicture picture(kIconResource, "window icon");
    std::vector<unsigned char> pixels = picture.rgbaFromTop();
    const GLFWimage image{picture.width(), picture.height(), pixels.data()};
    glfwSetWindowIcon(window, 1, &image);  // GLFW copies the pixels
}
