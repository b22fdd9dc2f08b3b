// Desktop OpenGL 4.0 (compatibility context) as a GLPlatform: subroutines pick the pass, the
// render pass takes its vertex count from the feedback object, point sprites are enabled.
// Compiled by the desktop programs, whose context is OpenGL 4.0 wherever the driver can.
#include "render/GLPlatform.h"

#include "render/ResourceIds.h"

namespace {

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

// Each half has its own feedback object, its buffers bound once at start-up.
void bindCapture(const GLuint (&feedbacks)[2], GLint half, const GLuint (&)[3]) {
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedbacks[half]);
}

// The vertex shader has exactly one subroutine uniform, so one index sets it completely.
void selectPass(GLuint program, ParticlePass pass) {
    const char* const name = pass == ParticlePass::update ? "update" : "render";
    const GLuint index = glGetSubroutineIndex(program, GL_VERTEX_SHADER, name);
    glUniformSubroutinesuiv(GL_VERTEX_SHADER, 1, &index);
}

// The feedback object knows how many points it got: the CPU does not pass the count.
void drawCaptured(GLuint feedback, GLint /*count*/) {
    glDrawTransformFeedback(GL_POINTS, feedback);
}

// Desktop GL reads either byte order itself.
void uploadPicture(GLsizei width, GLsizei height, GLenum format, const void* pixels) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}

}  // namespace

const GLPlatform kDesktopOpenGL = {
    "OpenGL 4.0",
    ORVANEL_RESOURCE_VERTEX_SHADER,
    ORVANEL_RESOURCE_FRAGMENT_SHADER,
    fillPolygons,
    enablePointSprites,
    disablePointSprites,
    setPointSize,
    bindCapture,
    selectPass,
    drawCaptured,
    uploadPicture,
    glplatform::subtractFromEachMapped,
};
