// Compiling the embedded shader sources, linking the program and deleting it again.
// Failures print the driver's log on standard output, verbatim, and are never fatal here:
// only `linked` tells the scene whether to go on.
#include "render/ShaderProgram.h"

#include <iostream>
#include <string>
#include <vector>

#include "render/GLPlatform.h"
#include "render/Resource.h"

namespace {

// The log goes out as the driver wrote it: no prefix naming the stage, then an end-of-line and a
// flush, so it lands before anything the process writes afterwards. An empty log prints an
// empty line.
void printLog(const std::string& log) {
    std::cout << log.c_str() << std::endl;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return log;
}

}  // namespace

GLuint compileShaderResource(GLenum type, unsigned short resourceId) {
    const GLuint shader = glCreateShader(type);  // before the resource is read

    {
        // The resource has no terminator of its own; the compiler reads up to the zero added here.
        const ResourceBytes resource = readResource("SHADER", resourceId);
        std::vector<char> source(resource.length + 1);
        for (std::size_t i = 0; i < resource.length; ++i)
            source[i] = static_cast<char>(resource.bytes[i]);
        source[resource.length] = '\0';
        freeResource(resource);

        const char* text = source.data();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
    }  // the copy of the source is released here

    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0)
        return shader;  // warnings in the log are not printed
    printLog(shaderLog(shader));
    return kNoShader;
}

ShaderProgram::ShaderProgram() : id(0), linked(false) {
    for (GLuint& slot : shaderSlots)
        slot = kNoShader;
    // The sources of the API whose context is current: GLSL 4.00 or GLSL ES 3.00.
    const GLPlatform& platform = glplatform::current();
    shaderSlots[0] = compileShaderResource(GL_VERTEX_SHADER, platform.vertexShader);
    shaderSlots[1] = compileShaderResource(GL_FRAGMENT_SHADER, platform.fragmentShader);
    id = glCreateProgram();
    for (GLuint slot : shaderSlots) {
        if (slot != kNoShader)
            glAttachShader(id, slot);
    }
}

void ShaderProgram::link() {
    glLinkProgram(id);
    GLint status = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &status);
    linked = status != 0;
    if (!linked)
        printLog(programLog(id));
}

// The shaders stay attached: deleting them only flags them, and deleting the program frees both.
ShaderProgram::~ShaderProgram() {
    for (GLuint slot : shaderSlots) {
        if (slot != kNoShader)
            glDeleteShader(slot);
    }
    glDeleteProgram(id);
}
