// The floor for start-up time: what every GLFW program on this machine pays before its first
// frame. Initialises GLFW, opens the window the program opens (800 x 600, GLFW's default hints,
// the same title), loads GLEW, clears and swaps once. Timed by startup_bench.cpp.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "tests/support/Window.h"

int main() {
    WindowOptions options;
    options.who = "orvanel_startup_floor";
    GLFWwindow* window = openWindow(options);
    if (!window)
        return 1;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(window);
    closeWindow(window);
    return 0;
}
