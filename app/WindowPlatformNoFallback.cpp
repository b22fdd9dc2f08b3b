// The second context of WindowPlatform.h on Windows: there is none. The Windows build keeps the
// OpenGL 4.0 path only (its resources carry no ES shaders), so a context that falls short ends
// the start with its own one-line shortfall.
#include "app/WindowPlatform.h"

namespace windowplatform {

LoadContext hintFallback(int) {
    return nullptr;
}

bool onFallback(GLFWwindow*) {
    return false;
}

}  // namespace windowplatform
