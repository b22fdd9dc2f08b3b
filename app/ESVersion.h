// The one check an OpenGL ES context gets: that it is ES 3.0 or later. The native ES window of
// the GL tests (WindowPlatformES.cpp, tests/support/Window.cpp) and the browser build
// (WindowPlatformWeb.cpp) ask it; their entry points need no loading, so nothing else is left.
#pragma once

#include <string>

// Empty when the current context's GL_VERSION starts with "OpenGL ES 3" (WebGL2 reports
// "OpenGL ES 3.0 (WebGL 2.0 ...)"); otherwise the one line
// `NEEDED is needed, the OFFEREDBY offers "GL_VERSION"`.
std::string esVersionShortfall(const char* needed, const char* offeredBy);
