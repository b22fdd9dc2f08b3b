// Two checks on a Wayland session where GLFW falls short: a compositor without an input seat, on
// which GLFW 3.4's glfwInit crashes, and a compositor that goes away under the running program,
// which GLFW reports only as a close request. Application calls the first before glfwInit, the
// second before every event round and swap. They exist where GLFW speaks Wayland (3.4, or 3.3
// built for Wayland alone); on Windows, on X11 and with a GLFW built for X11 they do nothing
// (Xlib ends the process itself, with its own line, when the X server goes away).
#pragma once

#include <string>

class WaylandSession {
  public:
    // Throws std::runtime_error naming the Wayland display when GLFW would connect to a
    // compositor that offers no wl_seat.
    static void checkSeat();

    // Why the connection to the compositor broke, or empty while it holds (or on another window
    // system).
    static std::string lostConnection();
};
