// The floor for start-up time: what every GLFW program on this machine pays before its first
// frame. Initialises GLFW, opens the window the program opens (800 x 600, GLFW's default hints,
// the same title), loads GLEW, clears and swaps once. Timed by startup_bench.cpp.
#include <cstdio>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

int main() {
    if (!glfwInit()) {
        std::fprintf(stderr, "orvanel_startup_floor: cannot initialise GLFW\n");
        return 1;
    }
    GLFWwindow* window = glfwCreateWindow(800, 600, "Orvanel", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "orvanel_startup_floor: cannot open a window\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "orvanel_startup_floor: cannot load the OpenGL entry points\n");
        return 1;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(window);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
