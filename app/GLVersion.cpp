// Reading GL_VERSION, whose form every implementation keeps: "MAJOR.MINOR" then anything the
// vendor adds, and on OpenGL ES the same after "OpenGL ES ".
#include "app/GLVersion.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kESPrefix = "OpenGL ES ";
constexpr int kDesktopMajor = 4;  // OpenGL 4.0: subroutines and transform feedback objects
constexpr int kESMajor = 3;       // OpenGL ES 3.0: transform feedback, WebGL2's API

}  // namespace

GLVersion::GLVersion(const char* version) {
    const std::size_t prefix = std::strlen(kESPrefix);
    es = std::strncmp(version, kESPrefix, prefix) == 0;
    std::sscanf(es ? version + prefix : version, "%d.%d", &major, &minor);
}

int GLVersion::neededMajor() const {
    return es ? kESMajor : kDesktopMajor;
}

bool GLVersion::enough() const {
    return major >= neededMajor();
}
