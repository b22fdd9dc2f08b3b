// The few calls in which OpenGL ES 3.0 (and so WebGL2) differs from desktop OpenGL 4.0: no shader
// subroutines, no glDrawTransformFeedback, no point-sprite enable, no glPointSize or polygon mode,
// and in the browser no buffer mapping for reading. Everything else is shared. The Scene and the
// ParticleSystem call these in their place; the build links GLPlatformDesktop.cpp or
// GLPlatformES.cpp.
#pragma once

#include "render/GL.h"

namespace glplatform {

// The two passes of the particle vertex shader.
enum class Pass { update, render };

// Fixed state that only desktop OpenGL has: polygons filled on both faces, point sprites on
// (ES rasterises every point as a sprite), and the size of a point in pixels (in ES the vertex
// shader writes it).
void fillPolygons();
void enablePointSprites();
void disablePointSprites();
void setPointSize(float pixels);

// Makes the current program run `pass` in its next draw.
void selectPass(GLuint program, Pass pass);

// Draws as points the `count` particles that the update pass just captured through `feedback`,
// from the vertex array that is bound.
void drawCaptured(GLuint feedback, GLint count);

// Subtracts `amount` from each of the first `count` floats of `buffer`, on the CPU, in float
// arithmetic. False when the buffer could not be read, and then nothing changed.
bool subtractFromEach(GLuint buffer, GLint count, float amount);

}  // namespace glplatform
