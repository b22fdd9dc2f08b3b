// GLFW's initialisation paired with its end.
#include "app/GLFWSession.h"

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

GLFWSession::~GLFWSession() {
    close();
}

bool GLFWSession::open() {
    open_ = glfwInit() == GLFW_TRUE;
    return open_;
}

void GLFWSession::close() {
    if (open_)
        glfwTerminate();
    open_ = false;
}
