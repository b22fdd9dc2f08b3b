/* The particles' sprite size on screen, in pixels. Desktop OpenGL sets it with glPointSize
   (Scene); in OpenGL ES the vertex shader writes it, and cmake/ESShaders.cmake reads it from this
   line when it makes that shader. Plain #define lines, so that CMake can read them. */
#ifndef ORVANEL_RENDER_POINTSIZE_H
#define ORVANEL_RENDER_POINTSIZE_H

#define ORVANEL_POINT_SIZE 30

#endif
