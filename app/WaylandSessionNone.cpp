// WaylandSession where GLFW cannot open a window on Wayland (Windows, a GLFW 3.3 built for X11):
// there is no compositor to check, and none to lose.
#include "app/WaylandSession.h"

void WaylandSession::checkSeat() {
}

std::string WaylandSession::lostConnection() {
    return std::string();
}
