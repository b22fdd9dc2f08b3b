// GLFW itself, from a successful open() until close() or the end of the object, when glfwTerminate
// destroys whatever windows GLFW still has. Application holds one, declared before everything
// that needs GLFW, so that it ends last.
#pragma once

class GLFWSession {
  public:
    GLFWSession() = default;
    GLFWSession(const GLFWSession&) = delete;
    GLFWSession& operator=(const GLFWSession&) = delete;
    ~GLFWSession();

    // glfwInit. False where GLFW cannot start, with the reason as GLFW's last error.
    bool open();
    // glfwTerminate, once, where open() started GLFW.
    void close();

  private:
    bool open_ = false;
};
