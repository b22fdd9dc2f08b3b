// The OpenGL header of the build: GLEW's for the desktop program, whose render code runs on
// OpenGL 4.0 or its OpenGL ES 3.0 fallback through GLEW's pointers, and the OpenGL ES 3.0 one for
// the browser's WebGL2. Every file of ours that calls GL includes this one instead of naming a
// header itself.
#pragma once

#if defined(ORVANEL_GLES)
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif
