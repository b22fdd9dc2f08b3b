// The one check the browser's WebGL2 context gets: that it is ES 3.0 or later
// (WindowPlatformWeb.cpp). Its entry points need no loading, so nothing else is left; the desktop
// program's ES fallback, whose entry points GLEW loads, is judged by app/OpenGLSupport.h.
#pragma once

#include <string>

// Empty when the current context's GL_VERSION starts with "OpenGL ES 3" (WebGL2 reports
// "OpenGL ES 3.0 (WebGL 2.0 ...)"); otherwise the one line
// `NEEDED is needed, the OFFEREDBY offers "GL_VERSION"`.
std::string esVersionShortfall(const char* needed, const char* offeredBy);
