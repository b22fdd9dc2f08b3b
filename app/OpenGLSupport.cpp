// The start-up check of the OpenGL context: what the program needs is a 4.0 context and every
// entry point beyond 1.1 that render/ calls. Called by Application::start after glewInit.
#include "app/OpenGLSupport.h"

#include <cstdio>

#include <GL/glew.h>

namespace {

struct EntryPoint {
    const char* name;
    bool loaded;
};

// Every GL function beyond 1.1 that the scene, the program and the particle system call. The
// 1.1 ones are linked from the GL library itself and cannot be missing.
std::vector<EntryPoint> entryPointsCalled() {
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
        {"glDrawTransformFeedback", glDrawTransformFeedback != nullptr},
        {"glEnableVertexAttribArray", glEnableVertexAttribArray != nullptr},
        {"glEndTransformFeedback", glEndTransformFeedback != nullptr},
        {"glGenBuffers", glGenBuffers != nullptr},
        {"glGenTransformFeedbacks", glGenTransformFeedbacks != nullptr},
        {"glGenVertexArrays", glGenVertexArrays != nullptr},
        {"glGetProgramInfoLog", glGetProgramInfoLog != nullptr},
        {"glGetProgramiv", glGetProgramiv != nullptr},
        {"glGetShaderInfoLog", glGetShaderInfoLog != nullptr},
        {"glGetShaderiv", glGetShaderiv != nullptr},
        {"glGetSubroutineIndex", glGetSubroutineIndex != nullptr},
        {"glGetUniformLocation", glGetUniformLocation != nullptr},
        {"glLinkProgram", glLinkProgram != nullptr},
        {"glMapBufferRange", glMapBufferRange != nullptr},
        {"glShaderSource", glShaderSource != nullptr},
        {"glTransformFeedbackVaryings", glTransformFeedbackVaryings != nullptr},
        {"glUniform1f", glUniform1f != nullptr},
        {"glUniform1i", glUniform1i != nullptr},
        {"glUniform3fv", glUniform3fv != nullptr},
        {"glUniformMatrix4fv", glUniformMatrix4fv != nullptr},
        {"glUniformSubroutinesuiv", glUniformSubroutinesuiv != nullptr},
        {"glUnmapBuffer", glUnmapBuffer != nullptr},
        {"glUseProgram", glUseProgram != nullptr},
        {"glVertexAttribPointer", glVertexAttribPointer != nullptr},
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
    major = 0;
    minor = 0;
    std::sscanf(text(glGetString(GL_VERSION)), "%d.%d", &major, &minor);
    renderer = text(glGetString(GL_RENDERER));
    missing.clear();
    for (const EntryPoint& point : entryPointsCalled()) {
        if (!point.loaded)
            missing.push_back(point.name);
    }
}

// GLEW's own code decides nothing: under EGL (GLFW on Wayland) a GLEW built for GLX loads every
// entry point and still answers GLEW_ERROR_NO_GLX_DISPLAY. Only what the program needs counts.
std::string OpenGLSupport::shortfall() const {
    if (major < 4) {
        return "OpenGL 4.0 or later is needed, the driver offers " + std::to_string(major) + "." +
               std::to_string(minor) + " (" + renderer + ")";
    }
    if (!missing.empty()) {
        std::string names = missing[0];
        if (missing.size() > 1)
            names += " and " + std::to_string(missing.size() - 1) + " more";
        std::string reason = "cannot load the OpenGL entry points: " + names + " missing";
        if (glewResult != GLEW_OK)
            reason += " (GLEW: " + glewMessage + ")";
        return reason;
    }
    return "";
}
