// Which GLPlatform table the render code calls: the one the window side chose for the context it
// made current (the desktop program's run-time choice, or ES alone in the browser).
#include "render/GLPlatform.h"

namespace {

const GLPlatform* chosen = nullptr;  // no context checked yet: nothing may draw

}  // namespace

namespace glplatform {

const GLPlatform& current() {
    return *chosen;
}

void use(const GLPlatform& platform) {
    chosen = &platform;
}

}  // namespace glplatform
