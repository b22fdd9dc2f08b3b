// GLPlatform.h's buffer edit where a buffer can be mapped for reading and writing: desktop
// OpenGL 4.0 and native OpenGL ES 3.0, so both contexts of the desktop program. The browser,
// whose WebGL2 maps nothing for reading, links GLPlatformWebGL.cpp instead.
#include "render/GLPlatform.h"

namespace glplatform {

bool subtractFromEach(GLuint buffer, GLint count, float amount) {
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
