// The one GL program of the system and the shader objects attached to it, built from the
// embedded sources. The scene creates it, sets its feedback varyings, links it and deletes it.
#pragma once

#include "render/GL.h"

// Marks an empty shader slot and a failed compile. Not 0: a slot is empty only when it holds
// exactly this value, so a shader object that happens to be named 65535 counts as empty too.
constexpr GLuint kNoShader = 65535;  // 0xFFFF

// Compiles the "SHADER" resource `resourceId` as a shader of `type`. Returns the shader object,
// or kNoShader after printing the compile log; the failed object is not deleted.
GLuint compileShaderResource(GLenum type, unsigned short resourceId);

class ShaderProgram {
  public:
    GLuint id;              // the program object
    GLuint shaderSlots[5];  // slots 1 to 5 at indices 0 to 4; slot 1 vertex, slot 2 fragment
    bool linked;            // true once link() has succeeded

    ShaderProgram();
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void link();
};
