// The second try of the desktop program where its OpenGL 4.0 context cannot run the fountain: a
// window whose context is OpenGL ES 3.0, created through the same API as the first (GLX or EGL,
// as GLFW chose: the two in one process are fragile), and the ES passes. Application::start and
// the tests' window (tests/support/Window.cpp) call these; Linux links ESFallbackGLFW.cpp,
// Windows and the browser ESFallbackNone.cpp, which have no fallback.
#pragma once

#include <string>

struct GLFWwindow;

namespace esfallback {

// Gives the hints of the fallback window, whose context is created as `tried`'s was. False, and
// nothing hinted, where there is no fallback.
bool hint(GLFWwindow* tried);

// Loads the entry points of the ES context that is current and checks it: empty when the fountain
// can run on it, and the ES passes are then in use; otherwise why not, as one line.
std::string load();

// Why the fallback window could not be created, as one line, from GLFW's description.
std::string unavailable(const char* description);

}  // namespace esfallback
