// The start-up check of the OpenGL context: what the program needs is a 4.0 context, or an ES 3.0
// one for the ES passes, and every entry point beyond 1.1 that render/ calls on it. Called by
// Application::start, through the window platform, after glewInit.
#include "app/OpenGLSupport.h"

#include <GL/glew.h>

#include "render/GLPlatform.h"

namespace {

struct EntryPoint {
    const char* name;
    bool loaded;
};

// Every GL function beyond 1.1 that the scene, the program and the particle system call on both
// APIs. The 1.1 ones are linked from the GL library itself and cannot be missing.
std::vector<EntryPoint> entryPointsShared() {
    return {
        {"glActiveTexture", glActiveTexture != nullptr},
        {"glAttachShader", glAttachShader != nullptr},
        {"glBeginTransformFeedback", glBeginTransformFeedback != nullptr},
        {"glBindBuffer", glBindBuffer != nullptr},
        {"glBindBufferBase", glBindBufferBase != nullptr},
        {"glBindTransformFeedback", glBindTransformFeedback != nullptr},
        {"glBindVertexArray", glBindVertexArray != nullptr},
        {"glBufferData", glBufferData != nullptr},
        {"glCompileShader", glCompileShader != nullptr},
        {"glCreateProgram", glCreateProgram != nullptr},
        {"glCreateShader", glCreateShader != nullptr},
        {"glDeleteBuffers", glDeleteBuffers != nullptr},
        {"glDeleteProgram", glDeleteProgram != nullptr},
        {"glDeleteShader", glDeleteShader != nullptr},
        {"glDeleteTransformFeedbacks", glDeleteTransformFeedbacks != nullptr},
        {"glDeleteVertexArrays", glDeleteVertexArrays != nullptr},
        {"glEnableVertexAttribArray", glEnableVertexAttribArray != nullptr},
        {"glEndTransformFeedback", glEndTransformFeedback != nullptr},
        {"glGenBuffers", glGenBuffers != nullptr},
        {"glGenTransformFeedbacks", glGenTransformFeedbacks != nullptr},
        {"glGenVertexArrays", glGenVertexArrays != nullptr},
        {"glGetProgramInfoLog", glGetProgramInfoLog != nullptr},
        {"glGetProgramiv", glGetProgramiv != nullptr},
        {"glGetShaderInfoLog", glGetShaderInfoLog != nullptr},
        {"glGetShaderiv", glGetShaderiv != nullptr},
        {"glGetUniformLocation", glGetUniformLocation != nullptr},
        {"glLinkProgram", glLinkProgram != nullptr},
        {"glMapBufferRange", glMapBufferRange != nullptr},
        {"glShaderSource", glShaderSource != nullptr},
        {"glTransformFeedbackVaryings", glTransformFeedbackVaryings != nullptr},
        {"glUniform1f", glUniform1f != nullptr},
        {"glUniform1i", glUniform1i != nullptr},
        {"glUniform3fv", glUniform3fv != nullptr},
        {"glUniformMatrix4fv", glUniformMatrix4fv != nullptr},
        {"glUnmapBuffer", glUnmapBuffer != nullptr},
        {"glUseProgram", glUseProgram != nullptr},
        {"glVertexAttribPointer", glVertexAttribPointer != nullptr},
    };
}

// What only the desktop passes call (render/GLPlatformDesktop.cpp): the ES passes call nothing
// beyond the shared list (render/GLPlatformES.cpp).
std::vector<EntryPoint> entryPointsDesktop() {
    return {
        {"glDrawTransformFeedback", glDrawTransformFeedback != nullptr},
        {"glGetSubroutineIndex", glGetSubroutineIndex != nullptr},
        {"glUniformSubroutinesuiv", glUniformSubroutinesuiv != nullptr},
    };
}

const char* text(const GLubyte* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

// GL_VERSION, unlike GL_MAJOR_VERSION, can be read from a context of any version: an old one
// still gets a message that names its version instead of 0.0.
void OpenGLSupport::inspect(unsigned result) {
    glewResult = result;
    glewMessage = text(glewGetErrorString(result));
    version = GLVersion(text(glGetString(GL_VERSION)));
    renderer = text(glGetString(GL_RENDERER));
    missing.clear();
    std::vector<EntryPoint> called = entryPointsShared();
    if (!version.es) {
        const std::vector<EntryPoint> desktop = entryPointsDesktop();
        called.insert(called.end(), desktop.begin(), desktop.end());
    }
    for (const EntryPoint& point : called) {
        if (!point.loaded)
            missing.push_back(point.name);
    }
}

// GLEW's own code decides nothing: under EGL (GLFW on Wayland) a GLEW built for GLX loads every
// entry point and still answers GLEW_ERROR_NO_GLX_DISPLAY. Only what the program needs counts.
// An ES context below 3.0 cannot have been made by GLFW for the fallback's hints, but a driver
// may still hand one out: the version string decides, not the request.
std::string OpenGLSupport::shortfall() const {
    const char* const api = version.es ? "OpenGL ES" : "OpenGL";
    if (!version.enough()) {
        return std::string(api) + " " + std::to_string(version.neededMajor()) +
               ".0 or later is needed, the driver offers " + std::to_string(version.major) + "." +
               std::to_string(version.minor) + " (" + renderer + ")";
    }
    if (!missing.empty()) {
        std::string names = missing[0];
        if (missing.size() > 1)
            names += " and " + std::to_string(missing.size() - 1) + " more";
        std::string reason =
            std::string("cannot load the ") + api + " entry points: " + names + " missing";
        if (glewResult != GLEW_OK)
            reason += " (GLEW: " + glewMessage + ")";
        return reason;
    }
    return "";
}

std::string OpenGLSupport::loadDesktop() {
    return load(kDesktopOpenGL);
}

std::string OpenGLSupport::load(const GLPlatform& passes) {
    OpenGLSupport support;
    support.inspect(glewInit());
    const std::string reason = support.shortfall();
    if (reason.empty())
        glplatform::use(passes);
    return reason;
}
