// What differs between the desktop program and the browser build in the window: the context
// asked for, how the GL entry points are loaded and checked, and how full screen is entered and
// left. Application calls these in their place; the build links WindowPlatformDesktop.cpp or
// WindowPlatformWeb.cpp.
#pragma once

#include <string>

class Application;

namespace windowplatform {

// Window hints given just before the window is created.
void hintContext();

// GLFW's description of its last error, or nullptr when it has none to give.
const char* lastError();

// Loads the GL entry points of the current context and checks that the fountain can run on it:
// empty if it can, otherwise why not, as one line without a prefix.
std::string loadOpenGL();

// F12: full screen, or back to the window.
void toggleFullscreen(Application& app);

}  // namespace windowplatform
