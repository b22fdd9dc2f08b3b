// The desktop program's window platform (app/WindowPlatform.h), through GLFW and GLEW, on Linux
// (an X11 display, or a Wayland compositor where GLFW speaks it) and on Windows.
//
// Both implement GLFW's default context (no version or profile asked for) in a window kept hidden
// until GLEW has loaded it and OpenGLSupport has checked it, full screen on the primary monitor at
// its current video mode, and the window's icon. Where they differ:
//
// |                  | Linux                                        | Windows                     |
// |------------------|----------------------------------------------|-----------------------------|
// | ES 3.0 fallback  | a window with an ES 3.0 context where 4.0    | left out: OpenGL 4.0 only   |
// |                  | falls short, made by the same GLX or EGL     | (no ES shaders in its .rc)  |
// | identity         | the Wayland app id (GLFW 3.4) and X11 class  | the icon, which Explorer    |
// |                  | names of the desktop entry; no icon on       | reads from the executable   |
// |                  | Wayland (the compositor takes the entry's)   | too (cmake/Windows.cmake)   |
// | window system    | Wayland: a compositor without an input seat  | left out: nothing to check  |
// |                  | refused before glfwInit, one that goes away  |                             |
// |                  | found before every event round; left out: a  |                             |
// |                  | lost X server (Xlib ends the process itself) |                             |
// | failure notice   | left out: the message stays in the terminal  | a message box where the     |
// |                  | or the desktop's journal                     | program owns its console    |
//
// The Wayland checks exist where GLFW speaks Wayland (3.4, or 3.3 built for Wayland alone):
// CMakeLists.txt decides and defines ORVANEL_GLFW_WAYLAND. Debian 12's libglfw3 speaks X11 only.
#include "app/WindowPlatform.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/Application.h"
#include "app/OpenGLSupport.h"
#include "render/GLPlatform.h"
#include "render/ResourceIds.h"
#include "render/SpritePicture.h"

#ifdef ORVANEL_GLFW_WAYLAND
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <wayland-client.h>
#define GLFW_EXPOSE_NATIVE_WAYLAND
#include <GLFW/glfw3native.h>
#endif

#ifdef _WIN32
#include <exception>
#include <windows.h>
#endif

namespace {

// The window icon's picture, "IMAGE", 64 x 64 pixels.
constexpr unsigned short kIconResource = ORVANEL_RESOURCE_ICON;

#ifndef _WIN32
// What ties the window to the desktop entry org.orvanel.Orvanel.desktop.
#ifdef GLFW_WAYLAND_APP_ID
constexpr const char* kAppId = "org.orvanel.Orvanel";  // the desktop entry's id
#endif
constexpr const char* kClassName = "Orvanel";     // the entry's StartupWMClass
constexpr const char* kInstanceName = "orvanel";  // the executable's name

// GLEW loads the ES context's entry points too: the render code calls through GLEW's pointers,
// one copy for both APIs. GLEW loads by desktop version and extension names, which an ES context
// does not report, so here it is asked to look every name up; what decides is the version string
// ("OpenGL ES 3.x" makes every call of the ES passes core), and OpenGLSupport then checks that
// each entry point those passes call was found.
std::string loadES() {
    glewExperimental = GL_TRUE;
    return OpenGLSupport::load(kOpenGLES);
}
#endif  // !_WIN32

#ifdef ORVANEL_GLFW_WAYLAND
#if GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR < 4
// GLFW 3.3 is built for one window system, and this code is built where it is Wayland.
bool glfwMayChooseWayland() {
    return true;
}

bool onWayland() {
    return true;
}
#else
// GLFW 3.4's own choice: XDG_SESSION_TYPE=x11 with DISPLAY set sends it to X11 alone; otherwise
// it takes the compositor that wl_display_connect finds, if there is one, before trying X11.
bool glfwMayChooseWayland() {
    if (!glfwPlatformSupported(GLFW_PLATFORM_WAYLAND))
        return false;
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return !(session && std::strcmp(session, "x11") == 0 && std::getenv("DISPLAY"));
}

bool onWayland() {
    return glfwGetPlatform() == GLFW_PLATFORM_WAYLAND;
}
#endif

void noteGlobal(void* seatFound, wl_registry*, std::uint32_t, const char* interface,
                std::uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0)
        *static_cast<bool*>(seatFound) = true;
}

void ignoreRemoval(void*, wl_registry*, std::uint32_t) {
}

const wl_registry_listener kRegistryListener = {noteGlobal, ignoreRemoval};

// One round trip lists the compositor's globals, as GLFW's own first round trip does.
void checkSeat() {
    if (!glfwMayChooseWayland())
        return;
    if (std::getenv("WAYLAND_SOCKET"))
        return;  // a socket handed over can be connected to only once, and that is GLFW's
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return;  // no compositor: GLFW finds none either and goes on to X11
    bool seatFound = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &seatFound);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (answered && !seatFound) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        throw std::runtime_error(std::string("orvanel: cannot open a window on the Wayland "
                                             "display \"") +
                                 (name && *name ? name : "wayland-0") +
                                 "\": the compositor offers no input seat");
    }
}

// libwayland records a failed read as the display's error, but not a failed write: a flush that
// meets a closed socket returns -1 with EPIPE and leaves the error at 0, and GLFW's event round,
// when its own flush fails so, only asks the window to close. A flush here finds that case too;
// with nothing waiting to be sent it returns at once, without a system call.
std::string lostCompositor() {
    if (!onWayland())
        return std::string();
    wl_display* display = glfwGetWaylandDisplay();
    const int error = wl_display_get_error(display);
    if (error)
        return std::strerror(error);
    if (wl_display_flush(display) < 0 && errno != EAGAIN)
        return std::strerror(errno);
    return std::string();
}
#endif  // ORVANEL_GLFW_WAYLAND

#ifdef _WIN32
// No shell, nor anything else, is attached to our console: it was made for this process. Two
// slots are enough to tell one from more; with no console at all the call returns 0.
bool ownsConsoleAlone() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

// Invalid UTF-8 becomes U+FFFD rather than failing: the box still shows the rest.
std::wstring widenUtf8(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], length);
    wide.resize(static_cast<std::size_t>(length) - 1);  // the terminator the count included
    return wide;
}
#endif  // _WIN32

}  // namespace

namespace windowplatform {

// A context that falls short is replaced by the fallback's window (hintFallback), and the window
// that holds it is never seen.
void hintContext() {
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
}

void showWindow(GLFWwindow* window) {
    glfwShowWindow(window);
}

// glfwGetError needs no error callback.
const char* lastError() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description;
}

std::string loadOpenGL() {
    return OpenGLSupport::loadDesktop();
}

#ifdef _WIN32
LoadContext hintFallback(int) {
    return nullptr;
}

bool onFallback(GLFWwindow*) {
    return false;
}
#else
// GLFW_NATIVE_CONTEXT_API is GLX on X11 and EGL on Wayland; whichever made the first context
// makes the second: the two in one process are fragile.
LoadContext hintFallback(int creationApi) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, creationApi);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    return loadES;
}

// The first window is GLFW's default, a desktop OpenGL context: an ES one is the fallback's.
bool onFallback(GLFWwindow* window) {
    return glfwGetWindowAttrib(window, GLFW_CLIENT_API) == GLFW_OPENGL_ES_API;
}
#endif  // _WIN32

void toggleFullscreen(Application& app) {
    if (!app.isFullscreen) {
        glfwGetWindowSize(app.window, &app.savedWidth, &app.savedHeight);
        glfwGetWindowPos(app.window, &app.savedX, &app.savedY);
        app.isFullscreen = true;
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) {
            app.isFullscreen = false;  // no monitor to fill: the window stays as it is
            return;
        }
        glfwSetWindowMonitor(app.window, monitor, 0, 0, mode->width, mode->height,
                             mode->refreshRate);
    } else {
        app.isFullscreen = false;
        glfwSetWindowMonitor(app.window, nullptr, app.savedX, app.savedY, app.savedWidth,
                             app.savedHeight, 0);
    }
}

void checkWindowSystem() {
#ifdef ORVANEL_GLFW_WAYLAND
    checkSeat();
#endif
}

// Without the class names GLFW names the class after the title, and the instance after
// RESOURCE_NAME when that is set: the desktop entry would then match only as long as the title
// does. They name the window only; the context and framebuffer keep GLFW's defaults.
void hintIdentity() {
#ifndef _WIN32
#ifdef GLFW_WAYLAND_APP_ID
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, kAppId);
#endif
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kClassName);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kInstanceName);
#endif
}

// The picture comes as GL takes a texture, the bottom row first and in its upload format's
// channel order; GLFW wants red, green, blue, alpha, the top row first.
void showIcon(GLFWwindow* window) {
#ifdef ORVANEL_GLFW_WAYLAND
    if (onWayland())
        return;  // GLFW has no request for it there and would only record an error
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

std::string lostDisplay() {
#ifdef ORVANEL_GLFW_WAYLAND
    const std::string cause = lostCompositor();
    return cause.empty() ? cause : "lost the connection to the Wayland compositor: " + cause;
#else
    return std::string();
#endif
}

void showFailureNotice(const char* message) {
#ifdef _WIN32
    // A program started by a double click gets a console of its own, which closes the moment the
    // program exits and takes the message with it. Started from a command prompt, it shares the
    // prompt's console, where the message stays: nothing more is shown.
    if (!ownsConsoleAlone())
        return;
    try {
        MessageBoxW(nullptr, widenUtf8(message).c_str(), L"Orvanel",
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    } catch (const std::exception&) {
        // No memory for the wide copy: the message is on standard error, which must do.
    }
#else
    (void)message;
#endif
}

}  // namespace windowplatform
