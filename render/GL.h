// The OpenGL header of the build: GLEW's for desktop OpenGL 4.0, the OpenGL ES 3.0 one for the
// ES builds (natively through EGL for the tests, and WebGL2 in the browser). Every file of ours
// that calls GL includes this one instead of naming a header itself.
#pragma once

#if defined(ORVANEL_GLES)
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif
