// The Wayland checks, through the Wayland client library that GLFW itself loads. Built where
// GLFW speaks Wayland (3.4 on Linux, or 3.3 built for Wayland alone: CMakeLists.txt decides);
// elsewhere WaylandSessionNone.cpp stands in.
#include "app/WaylandSession.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <wayland-client.h>
#define GLFW_EXPOSE_NATIVE_WAYLAND
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace {

#if GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR < 4
// GLFW 3.3 is built for one window system, and this file is built where it is Wayland.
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

}  // namespace

// One round trip lists the compositor's globals, as GLFW's own first round trip does.
void WaylandSession::checkSeat() {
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
std::string WaylandSession::lostConnection() {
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
