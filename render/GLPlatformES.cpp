// OpenGL ES 3.0 and WebGL2 behind GLPlatform.h: a uniform picks the pass, the render pass draws
// the captured points with their count, every point is a sprite whose size the vertex shader
// writes (resources/particle_es.vert), and polygons are always filled.
#include "render/GLPlatform.h"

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

}  // namespace glplatform
