// Desktop OpenGL 4.0 (compatibility context) behind GLPlatform.h: subroutines pick the pass, the
// render pass takes its vertex count from the feedback object, point sprites are enabled.
#include "render/GLPlatform.h"

namespace glplatform {

void fillPolygons() {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void enablePointSprites() {
    glEnable(GL_POINT_SPRITE);  // 0x8861, accepted by a compatibility context
}

void disablePointSprites() {
    glDisable(GL_POINT_SPRITE);
}

void setPointSize(float pixels) {
    glPointSize(pixels);
}

// The vertex shader has exactly one subroutine uniform, so one index sets it completely.
void selectPass(GLuint program, Pass pass) {
    const char* const name = pass == Pass::update ? "update" : "render";
    const GLuint index = glGetSubroutineIndex(program, GL_VERTEX_SHADER, name);
    glUniformSubroutinesuiv(GL_VERTEX_SHADER, 1, &index);
}

// The feedback object knows how many points it got: the CPU does not pass the count.
void drawCaptured(GLuint feedback, GLint /*count*/) {
    glDrawTransformFeedback(GL_POINTS, feedback);
}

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
