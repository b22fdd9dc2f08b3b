// The desktop ties of WindowPlatform.h, left out where a window has none: the browser's page
// (the browser names the tab after the page and reports a lost canvas itself). Linked by the
// browser build.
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
