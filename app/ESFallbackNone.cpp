// ESFallback.h where the program has no second context to try: Windows keeps the OpenGL 4.0
// path only, and the browser has WebGL2 alone. Its shortfall stays the one line it gives.
#include "app/ESFallback.h"

namespace esfallback {

bool hint(int) {
    return false;
}

bool opened(GLFWwindow*) {
    return false;
}

std::string load() {
    return "no fallback";  // never reached: hint() gave none
}

std::string noDesktopContext(const char* description) {
    return description ? description : "";  // never reached: hint() gave none
}

std::string unavailable(const char* description) {
    return description ? description : "";
}

}  // namespace esfallback
