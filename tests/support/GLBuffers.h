// Reading and writing whole GL buffers from the GL tests, which check the particle state where it
// lives: in buffers that the program itself never reads back.
#pragma once

#include <cstddef>
#include <vector>

#include <GL/glew.h>

template <typename T> std::vector<T> readBuffer(GLuint buffer, std::size_t count) {
    std::vector<T> values(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, count * sizeof(T), values.data());
    return values;
}

template <typename T> void writeBuffer(GLuint buffer, const std::vector<T>& values) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, values.size() * sizeof(T), values.data());
}
