// The start-up of the bare mechanism (Mechanism.h): the floor's steps, then the mechanism's
// shaders, buffers and texture, and one frame of it before the swap. The least any program
// pays to show this fountain's first frame here; startup_bench.cpp times it beside the program.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "bench/Mechanism.h"
#include "tests/support/Constants.h"
#include "tests/support/Window.h"

int main() {
    WindowOptions options;
    options.who = "orvanel_startup_mechanism";
    GLFWwindow* window = openWindow(options);
    if (!window)
        return 1;
    // The demo's first view: 30 degrees of field, from the camera's start along -z.
    const glm::vec3 eye = reference::kCameraStart;
    const glm::mat4 projection =
        glm::perspective(glm::radians(30.0f), 800.0f / 600.0f, 0.2f, 400.0f);
    const glm::mat4 view =
        glm::lookAt(eye, eye - glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    {
        bench::Mechanism mechanism(4000, 256);  // the sprite is 256 x 256
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        mechanism.begin(projection * view);
        mechanism.frame();
        glfwSwapBuffers(window);
    }
    closeWindow(window);
    return 0;
}
