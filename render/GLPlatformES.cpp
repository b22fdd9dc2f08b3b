// OpenGL ES 3.0 and WebGL2 behind GLPlatform.h: a uniform picks the pass, the render pass draws
// the captured points with their count, every point is a sprite whose size the vertex shader
// writes (resources/particle_es.vert), and polygons are always filled.
#include "render/GLPlatform.h"

#include <memory>

#if defined(__EMSCRIPTEN__)
// WebGL2's getBufferSubData, which emscripten provides and its ES 3.0 header does not declare.
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
#endif

namespace glplatform {

void fillPolygons() {
}

void enablePointSprites() {
}

void disablePointSprites() {
}

void setPointSize(float) {
}

// The vertex shader runs update() for RenderPass 0 and render() for 1.
void selectPass(GLuint program, Pass pass) {
    glUniform1i(glGetUniformLocation(program, "RenderPass"), pass == Pass::update ? 0 : 1);
}

// ES has no glDrawTransformFeedback: every particle was captured, so `count` is what the
// feedback object recorded. The feedback object is unbound first: WebGL2 refuses to draw from
// buffers that the bound feedback object writes, even while it is not capturing.
void drawCaptured(GLuint /*feedback*/, GLint count) {
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glDrawArrays(GL_POINTS, 0, count);
}

#if defined(__EMSCRIPTEN__)
// WebGL2 maps buffers for writing only: the values are read into a copy and written back.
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
#else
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
#endif

}  // namespace glplatform
