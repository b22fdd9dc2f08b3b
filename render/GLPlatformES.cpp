// OpenGL ES 3.0 and WebGL2 as a GLPlatform: a uniform picks the pass, the render pass draws the
// captured points with their count, every point is a sprite whose size the vertex shader writes
// (particle_es.vert, which cmake/ESShaders.cmake makes from resources/particle.vert), polygons
// are always filled, and pictures go up as RGBA. The desktop program on Linux uses it where
// OpenGL 4.0 falls short, the browser build always. The one thing the two builds do apart is
// reading a buffer back: native ES maps it, WebGL2 maps nothing for reading and copies it.
#include "render/GLPlatform.h"

#include <memory>

#include "render/ResourceIds.h"

#ifdef __EMSCRIPTEN__
// WebGL2's getBufferSubData, which emscripten provides and its ES 3.0 header does not declare.
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
#endif

namespace {

void nothing() {
}

void setPointSize(float) {
}

// One feedback object captures both halves, pointed at the half to write before every capture,
// so that no capture reuses the bindings of the one before it. Mesa's softpipe resumes a capture
// where the previous one through the same object and buffers ended instead of at offset 0, and
// from the second reuse captures nothing at all (docs/drivers/feedback-object-reuse.c).
// feedbacks[1] stays as start-up left it.
void bindCapture(const GLuint (&feedbacks)[2], GLint /*half*/, const GLuint (&buffers)[3]) {
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedbacks[0]);
    for (GLuint index = 0; index < 3; ++index)
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, index, buffers[index]);
}

// The vertex shader runs update() for RenderPass 0 and render() for 1.
void selectPass(GLuint program, ParticlePass pass) {
    glUniform1i(glGetUniformLocation(program, "RenderPass"), pass == ParticlePass::update ? 0 : 1);
}

// ES has no glDrawTransformFeedback: every particle was captured, so `count` is what the
// feedback object recorded. The feedback object is unbound first: WebGL2 refuses to draw from
// buffers that the bound feedback object writes, even while it is not capturing.
void drawCaptured(GLuint /*feedback*/, GLint count) {
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glDrawArrays(GL_POINTS, 0, count);
}

// ES takes GL_RGBA8 only from RGBA bytes: any other order (FreeImage's BGRA in the desktop
// program) is swapped into a copy first, once, at start-up.
void uploadPicture(GLsizei width, GLsizei height, GLenum format, const void* pixels) {
    const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
    std::unique_ptr<unsigned char[]> swapped;
    if (format != GL_RGBA) {
        const std::size_t size = static_cast<std::size_t>(width) * height * 4;
        swapped.reset(new unsigned char[size]);
        for (std::size_t i = 0; i < size; i += 4) {
            swapped[i + 0] = bytes[i + 2];
            swapped[i + 1] = bytes[i + 1];
            swapped[i + 2] = bytes[i + 0];
            swapped[i + 3] = bytes[i + 3];
        }
        bytes = swapped.get();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
}

#ifdef __EMSCRIPTEN__
// WebGL2 maps buffers for writing only, so the values are read into a copy and written back.
bool subtractFromEachCopied(GLuint buffer, GLint count, float amount) {
    std::unique_ptr<float[]> values(new float[static_cast<std::size_t>(count)]);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, values.get());
    for (GLint i = 0; i < count; ++i)
        values[i] = values[i] - amount;
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, values.get());
    return true;
}
#endif  // __EMSCRIPTEN__

}  // namespace

const GLPlatform kOpenGLES = {
    "OpenGL ES 3.0",
    ORVANEL_RESOURCE_VERTEX_SHADER_ES,
    ORVANEL_RESOURCE_FRAGMENT_SHADER_ES,
    nothing,
    nothing,
    nothing,
    setPointSize,
    bindCapture,
    selectPass,
    drawCaptured,
    uploadPicture,
#ifdef __EMSCRIPTEN__
    subtractFromEachCopied,
#else
    glplatform::subtractFromEachMapped,
#endif
};
