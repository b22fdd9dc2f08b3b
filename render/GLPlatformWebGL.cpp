// GLPlatform.h's buffer edit in the browser: WebGL2 maps buffers for writing only, so the values
// are read into a copy with getBufferSubData and written back. Linked by the browser build only
// (web/CMakeLists.txt); everywhere else GLPlatformMapped.cpp maps the buffer.
#include "render/GLPlatform.h"

#include <memory>

// WebGL2's getBufferSubData, which emscripten provides and its ES 3.0 header does not declare.
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);

namespace glplatform {

bool subtractFromEach(GLuint buffer, GLint count, float amount) {
    std::unique_ptr<float[]> values(new float[static_cast<std::size_t>(count)]);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, values.get());
    for (GLint i = 0; i < count; ++i)
        values[i] = values[i] - amount;
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, values.get());
    return true;
}

}  // namespace glplatform
