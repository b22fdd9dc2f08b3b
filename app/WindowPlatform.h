// What differs between the desktop program and the browser build in the window: the context
// asked for, how the GL entry points are loaded and checked, when the window shows, how full
// screen is entered and left, and what ties the window to the desktop (its names and icon, the
// window system's own failures). Application calls these in their place; the build links one
// file per target: WindowPlatformDesktop.cpp with WindowPlatformGLFW.cpp for the program,
// WindowPlatformWeb.cpp with WindowPlatformBare.cpp (no desktop ties) for the browser.
#pragma once

#include <string>

class Application;
struct GLFWwindow;

namespace windowplatform {

// Window hints given just before the window is created.
void hintContext();

// Shows the window once its context has proved it can run the fountain.
void showWindow(GLFWwindow* window);

// GLFW's description of its last error, or nullptr when it has none to give.
const char* lastError();

// Loads the GL entry points of the current context and checks that the fountain can run on it:
// empty if it can, and its passes are then in use (render/GLPlatform.h); otherwise why not, as
// one line without a prefix.
std::string loadOpenGL();

// F12: full screen, or back to the window.
void toggleFullscreen(Application& app);

// Before glfwInit: throws a one-line std::runtime_error where GLFW would crash on what it is about
// to connect to (a Wayland compositor without an input seat).
void checkWindowSystem();

// Window hints that name the window after the program's desktop entry, given with the context's.
void hintIdentity();

// The window's icon, once the window exists, where the window system takes it from the window;
// throws a one-line std::runtime_error when the picture cannot be decoded.
void showIcon(GLFWwindow* window);

// Why the connection to the display broke, as one line without a prefix, or empty while it
// holds. Asked before every event round and swap, so it never allocates while it holds.
std::string lostDisplay();

}  // namespace windowplatform
