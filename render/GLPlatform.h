// The few calls in which OpenGL ES 3.0 (and so WebGL2) differs from desktop OpenGL 4.0, as one
// table per API; everything else is shared. The window side checks the context it made current
// and puts its API's table in use (use(), the one way the table is chosen); the Scene, the
// ShaderProgram and the ParticleSystem then call current()'s entries in their place.
//
// |                   | OpenGL 4.0 (GLPlatformDesktop.cpp) | OpenGL ES 3.0 (GLPlatformES.cpp)     |
// |-------------------|------------------------------------|--------------------------------------|
// | shader sources    | GLSL 4.00                          | GLSL ES 3.00, made from the 4.00 ones|
// | picking the pass  | a subroutine                       | a uniform int: ES has no subroutines |
// | render pass count | from the feedback object           | the count captured: ES cannot draw   |
// |                   |                                    | from a feedback object               |
// | capture objects   | one per half, bound once           | one, pointed at each half in turn    |
// | point sprites     | enabled, sized by glPointSize      | always; the vertex shader sizes them |
// | polygon mode      | set to fill                        | always fill                          |
// | picture upload    | RGBA or BGRA                       | RGBA only                            |
// | reading a buffer  | mapped                             | mapped; in WebGL2 copied, since it   |
// |                   |                                    | maps nothing for reading             |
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

    // Subtracts `amount` from each of the first `count` floats of `buffer`, on the CPU, in float
    // arithmetic. False when the buffer could not be read, and then nothing changed.
    bool (*subtractFromEach)(GLuint buffer, GLint count, float amount);
};

extern const GLPlatform kDesktopOpenGL;  // GLPlatformDesktop.cpp
extern const GLPlatform kOpenGLES;       // GLPlatformES.cpp: OpenGL ES 3.0, in the browser WebGL2

namespace glplatform {

// Puts the table of the API whose context was just checked in use, before the scene is built.
void use(const GLPlatform& platform);

// The table in use. Throws std::logic_error where no context was checked yet, rather than
// drawing through a table that was never chosen.
const GLPlatform& current();

// The buffer edit of every API that maps a buffer for reading and writing: desktop OpenGL and
// native OpenGL ES 3.0.
bool subtractFromEachMapped(GLuint buffer, GLint count, float amount);

}  // namespace glplatform
