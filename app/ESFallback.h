// The second try of the desktop program where its OpenGL 4.0 context cannot run the fountain: a
// window whose context is OpenGL ES 3.0, created through the same API as the first (GLX or EGL,
// as GLFW chose: the two in one process are fragile), and the ES passes. ContextChoice, the one
// choice of the context for the program and the tests' window, calls these; Linux links
// ESFallbackGLFW.cpp, Windows and the browser ESFallbackNone.cpp, which have no fallback.
#pragma once

#include <string>

struct GLFWwindow;

namespace esfallback {

// Gives the hints of the fallback window, whose context is created through `creationApi`: the
// API that made the desktop context that fell short, or GLFW's native one (GLX on X11, EGL on
// Wayland) where no desktop context could be made at all. False, and nothing hinted, where there
// is no fallback.
bool hint(int creationApi);

// True when `window` is the fallback's, opened where the driver made no desktop context at all:
// its context is then loaded and checked already.
bool opened(GLFWwindow* window);

// Loads the entry points of the ES context that is current and checks it: empty when the fountain
// can run on it, and the ES passes are then in use; otherwise why not, as one line.
std::string load();

// Why the desktop context could not serve where GLFW could make none at all, as one line, from
// GLFW's description: what the fountain needs, and that the driver made no OpenGL context.
std::string noDesktopContext(const char* description);

// Why the fallback window could not be created, as one line, from GLFW's description.
std::string unavailable(const char* description);

}  // namespace esfallback
