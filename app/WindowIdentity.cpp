// The window's names and icon, given to GLFW. GLFW 3.3 knows no Wayland app id (and Debian's
// GLFW 3.3 has no Wayland platform), so that hint and the platform test exist only from 3.4.
#include "app/WindowIdentity.h"

#include <cstring>
#include <utility>
#include <vector>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "render/SpritePicture.h"

void WindowIdentity::hint() {
#ifdef GLFW_WAYLAND_APP_ID
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, kAppId);
#endif
    // Without them GLFW names the class after the title, and the instance after RESOURCE_NAME
    // when that is set: the desktop entry would then match only as long as the title does.
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kClassName);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kInstanceName);
}

// The picture comes as GL takes a texture, the bottom row first and in its upload format's
// channel order; GLFW wants red, green, blue, alpha, the top row first.
void WindowIdentity::showIcon(GLFWwindow* window) {
#ifdef GLFW_PLATFORM_WAYLAND
    if (glfwGetPlatform() == GLFW_PLATFORM_WAYLAND)
        return;  // GLFW would only record an error there
#endif
    const SpritePicture picture(kIconResource, "window icon");
    const std::size_t row = 4 * static_cast<std::size_t>(picture.width);
    const bool redFirst = picture.format == GL_RGBA;
    const unsigned char* bottomFirst = static_cast<const unsigned char*>(picture.pixels);
    std::vector<unsigned char> pixels(row * picture.height);
    for (GLsizei y = 0; y < picture.height; ++y) {
        unsigned char* out = &pixels[row * y];
        std::memcpy(out, bottomFirst + row * (picture.height - 1 - y), row);
        for (std::size_t x = 0; !redFirst && x < row; x += 4)
            std::swap(out[x], out[x + 2]);  // blue, green, red, alpha
    }
    const GLFWimage image{picture.width, picture.height, pixels.data()};
    glfwSetWindowIcon(window, 1, &image);  // GLFW copies the pixels
}
