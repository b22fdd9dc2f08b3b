// One GLFW window with its OpenGL context current and the entry points loaded, opened and closed
// the same way by every test program and benchmark that needs one (the GL test fixture, the
// frame and start-up benchmarks). The product opens its own window in Application.
#pragma once

struct GLFWwindow;

struct WindowOptions {
    const char* who = "orvanel";  // names the program in an error line
    int width = 800;              // the program's own window size and title by default
    int height = 600;
    const char* title = "Orvanel";
    bool visible = true;  // the only hint ever given: otherwise GLFW's defaults, as the program
    // Called after each step ("glfwInit", "window and GL context", "GLEW"), for start-up timing.
    void (*afterStep)(const char* step) = nullptr;
};

// Initialises GLFW, opens the window and makes its context current, loads the entry points. On
// a failure prints one line, "WHO: cannot ...: REASON", on standard error, releases what it
// made, and returns nullptr.
GLFWwindow* openWindow(const WindowOptions& options);

// Destroys the window and terminates GLFW.
void closeWindow(GLFWwindow* window);
