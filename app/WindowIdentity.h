// What ties the window to the program's desktop entry (org.orvanel.Orvanel.desktop): the Wayland
// app id, the X11 class names, and the icon shown where the window system takes one from the
// window. Application::openWindow calls it around glfwCreateWindow. Desktop window systems only.
#pragma once

#include "render/ResourceIds.h"

struct GLFWwindow;

class WindowIdentity {
  public:
    static constexpr const char* kAppId = "org.orvanel.Orvanel";  // the desktop entry's id
    static constexpr const char* kClassName = "Orvanel";          // the entry's StartupWMClass
    static constexpr const char* kInstanceName = "orvanel";       // the executable's name
    // The window icon's picture, "IMAGE", 64 x 64 pixels.
    static constexpr unsigned short kIconResource = ORVANEL_RESOURCE_ICON;

    // Window hints for the next glfwCreateWindow: the app id (GLFW 3.4) and the class names.
    // They name the window only; the context and framebuffer keep GLFW's defaults.
    static void hint();

    // Gives the window the embedded icon, on X11 and Windows. Wayland has no request for it in
    // GLFW: the compositor takes the icon from the desktop entry that the app id names. Throws
    // std::runtime_error when the picture cannot be decoded.
    static void showIcon(GLFWwindow* window);
};
