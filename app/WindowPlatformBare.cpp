// The desktop ties of WindowPlatform.h, left out where a window has none: the browser's page
// (the browser names the tab after the page and reports a lost canvas itself) and the ES GL
// tests' window (no desktop entry, no icon embedded, only X11 under Xvfb). Linked by both.
#include "app/WindowPlatform.h"

namespace windowplatform {

void checkWindowSystem() {
}

void hintIdentity() {
}

void showIcon(GLFWwindow*) {
}

std::string lostDisplay() {
    return std::string();
}

}  // namespace windowplatform
