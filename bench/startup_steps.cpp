// Where the start-up time goes: the same steps as the program's start and first frame (GLFW,
// window and context, GLEW, Scene::init, the first frame), each timed in process CPU time, then
// one more frame for comparison. Run several times by startup_bench.cpp, which takes medians.
// Prints one "CPU_MS LABEL" line per step.
#include <cstdio>
#include <ctime>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "render/Scene.h"
#include "tests/support/Frame.h"
#include "tests/support/Window.h"

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

double last = 0.0;

// The CPU time since the previous step, under the step's name.
void step(const char* label) {
    const double now = cpuMs();
    std::printf("%.3f %s\n", now - last, label);
    last = now;
}

}  // namespace

int main() {
    step("loading the executable and its libraries, up to main");
    WindowOptions options;
    options.who = "orvanel_startup_steps";
    options.afterStep = step;  // glfwInit, window and GL context, GLEW
    GLFWwindow* window = openWindow(options);
    if (!window)
        return 1;
    Application app{};  // only its frame step: the window is the benchmark's own
    app.window = window;
    Scene& scene = app.scene;
    scene.init(800, 600);
    if (!scene.particles)
        return 1;
    step("`Scene::init`: shaders compiled and linked, particle buffers, sprite decoded");
    runFrame(app);
    step("first frame: update, render, swap");
    runFrame(app);
    step("second frame, for comparison");
    scene.release();
    closeWindow(window);
    return 0;
}
