// Reading and writing whole GL buffers from the GL tests, which check the particle state where it
// lives: in buffers that the program itself never reads back.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "render/GL.h"
#include "tests/support/GLContext.h"

// OpenGL ES 3.0 has no glGetBufferSubData: there the buffer is mapped for reading.
template <typename T> std::vector<T> readBuffer(GLuint buffer, std::size_t count) {
    std::vector<T> values(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (glcontext::es()) {
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(count * sizeof(T));
        if (const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_READ_BIT)) {
            std::memcpy(values.data(), mapped, count * sizeof(T));
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
    } else {
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, count * sizeof(T), values.data());
    }
    return values;
}

template <typename T> void writeBuffer(GLuint buffer, const std::vector<T>& values) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, values.size() * sizeof(T), values.data());
}
