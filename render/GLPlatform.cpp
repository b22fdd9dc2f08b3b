// Which GLPlatform table the render code calls: the one the window side put in use for the
// context it checked. And the buffer edit that the tables of both native APIs share.
#include "render/GLPlatform.h"

#include <stdexcept>

namespace {

const GLPlatform* chosen = nullptr;  // no context checked yet: nothing may draw

}  // namespace

namespace glplatform {

void use(const GLPlatform& platform) {
    chosen = &platform;
}

const GLPlatform& current() {
    if (!chosen)
        throw std::logic_error("orvanel: the render code ran before any OpenGL context was "
                               "checked");
    return *chosen;
}

bool subtractFromEachMapped(GLuint buffer, GLint count, float amount) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, count * sizeof(float),
                                    GL_MAP_READ_BIT | GL_MAP_WRITE_BIT);
    if (!mapped)
        return false;
    float* values = static_cast<float*>(mapped);
    for (GLint i = 0; i < count; ++i)
        values[i] = values[i] - amount;
    glUnmapBuffer(GL_ARRAY_BUFFER);
    return true;
}

}  // namespace glplatform
