// What differs between the targets around the window: the context asked for, how its GL entry
// points are loaded and checked, the second context tried where the first cannot run the
// fountain, when the window shows, full screen, what ties the window to the desktop (its names
// and icon, the window system's own failures), and how a failure that ends the program reaches
// a person. Application, ContextChoice, WindowCloser and main call these in their place.
//
// Each target compiles exactly one file that implements all of it, and opens with what it does
// and leaves out on each system (cmake/Sources.cmake lists each target's files):
// - the desktop program, Linux and Windows: WindowPlatformDesktop.cpp, GLFW and GLEW (on Linux
//   the ES 3.0 fallback and the Wayland checks, on Windows OpenGL 4.0 only and a message box);
// - the browser: WindowPlatformWeb.cpp (WebGL2 from the page, which also shows failures).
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
// empty if it can, and its API's table is then in use (render/GLPlatform.h); otherwise why not,
// as one line without a prefix.
std::string loadOpenGL();
using LoadContext = std::string (*)();  // a loader of that kind

// The second context, where the first cannot run the fountain: gives the hints of its window,
// whose context is created through `creationApi` (the API that made the context that fell short,
// or GLFW's native one, GLX on X11 and EGL on Wayland, where none could be made at all), and
// returns the loader of that context. nullptr, and nothing hinted, where the target has none.
LoadContext hintFallback(int creationApi);

// True when `window` is the second context's, opened where the driver made no first context at
// all: its context is then loaded and checked already.
bool onFallback(GLFWwindow* window);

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

// The one gate on the window system: once the connection to the display has failed, no call goes
// into it in a way that could wait or loop on it, so no event round and no swap. GLFW 3.4's
// Wayland event round retries while events it has read stay queued, and on a broken connection
// libwayland dispatches none of them: the round would never return.
inline bool displayHolds() {
    return lostDisplay().empty();
}

// After the one line that ends the program (`message`, UTF-8) went to standard error: shows it
// where a person would otherwise never see it.
void showFailureNotice(const char* message);

}  // namespace windowplatform
