// The few calls in which OpenGL ES 3.0 (and so WebGL2) differs from desktop OpenGL 4.0: no shader
// subroutines, no glDrawTransformFeedback, no point-sprite enable, no glPointSize or polygon mode,
// no BGRA upload, GLSL ES sources, and in the browser no buffer mapping for reading; and ES
// captures through one feedback object pointed at each half in turn, which every driver gets
// right. Everything else is shared. Each API is one table (GLPlatformDesktop.cpp,
// GLPlatformES.cpp); the window side chooses one with use() once its context is current, and the
// Scene and the ParticleSystem call current()'s entries in their place. The buffer edit is linked
// per build: GLPlatformMapped.cpp or, in the browser, GLPlatformWebGL.cpp.
#pragma once

#include "render/GL.h"

// The two passes of the particle vertex shader.
enum class ParticlePass { update, render };

class GLPlatform {
  public:
    const char* name;  // "OpenGL 4.0" or "OpenGL ES 3.0"
    // The embedded shader sources of this API, as resource ids of type "SHADER".
    unsigned short vertexShader;
    unsigned short fragmentShader;

    // Fixed state that only desktop OpenGL has: polygons filled on both faces, point sprites on
    // (ES rasterises every point as a sprite), and the size of a point in pixels (in ES the
    // vertex shader writes it).
    void (*fillPolygons)();
    void (*enablePointSprites)();
    void (*disablePointSprites)();
    void (*setPointSize)(float pixels);

    // Binds the feedback object that captures the next update pass into the half `half`, whose
    // Position, Velocity and StartTime buffers are `buffers`; feedbacks[k] holds half k's.
    void (*bindCapture)(const GLuint (&feedbacks)[2], GLint half, const GLuint (&buffers)[3]);

    // Makes the current program run `pass` in its next draw.
    void (*selectPass)(GLuint program, ParticlePass pass);

    // Draws as points the `count` particles that the update pass just captured through
    // `feedback`, from the vertex array that is bound.
    void (*drawCaptured)(GLuint feedback, GLint count);

    // Level 0 of the bound 2D texture from 4-byte pixels whose order `format` names (GL_RGBA, or
    // GL_BGRA as FreeImage decodes on little-endian machines).
    void (*uploadPicture)(GLsizei width, GLsizei height, GLenum format, const void* pixels);
};

extern const GLPlatform kDesktopOpenGL;  // GLPlatformDesktop.cpp
extern const GLPlatform kOpenGLES;       // GLPlatformES.cpp

namespace glplatform {

// The API whose context is current; set once the context is checked, before the scene is built.
const GLPlatform& current();
void use(const GLPlatform& platform);

// Subtracts `amount` from each of the first `count` floats of `buffer`, on the CPU, in float
// arithmetic. False when the buffer could not be read, and then nothing changed.
bool subtractFromEach(GLuint buffer, GLint count, float amount);

}  // namespace glplatform
