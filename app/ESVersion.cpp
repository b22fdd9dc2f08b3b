// ESVersion.h: GL_VERSION read from the current ES context and compared by its prefix, the form
// every ES implementation gives it ("OpenGL ES N.M" then anything the vendor adds).
#include "app/ESVersion.h"

#include "render/GL.h"

std::string esVersionShortfall(const char* needed, const char* offeredBy) {
    const GLubyte* version = glGetString(GL_VERSION);
    const std::string text = version ? reinterpret_cast<const char*>(version) : "";
    if (text.compare(0, 11, "OpenGL ES 3") != 0)
        return std::string(needed) + " is needed, the " + offeredBy + " offers \"" + text + "\"";
    return "";
}
