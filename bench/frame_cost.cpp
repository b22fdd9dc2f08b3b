// Runs the real Scene for a fixed number of frames so that callgrind can count the instructions
// our own frame functions execute. scripts/perf.sh runs it under valgrind with instrumentation
// off until the warm-up frames are done, then collection toggled on inside Scene::update and
// Scene::render only.
//
//   orvanel_frame_cost PARTICLES WARMUP FRAMES
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <valgrind/callgrind.h>

#include "render/ParticleSystem.h"
#include "render/Scene.h"
#include "tests/support/Frame.h"
#include "tests/support/Window.h"

namespace {

// Small: what our code does per frame does not depend on the window size.
constexpr int kWidth = 200;
constexpr int kHeight = 150;

int fail(const char* what) {
    std::fprintf(stderr, "orvanel_frame_cost: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return fail("usage: orvanel_frame_cost PARTICLES WARMUP FRAMES");
    const int count = std::atoi(argv[1]);
    const int warmUp = std::atoi(argv[2]);
    const int frames = std::atoi(argv[3]);
    if (count <= 0 || warmUp < 0 || frames <= 0)
        return fail("PARTICLES and FRAMES must be positive, WARMUP not negative");
    WindowOptions options;
    options.who = "orvanel_frame_cost";
    options.width = kWidth;
    options.height = kHeight;
    GLFWwindow* window = openWindow(options);
    if (!window)
        return 1;

    Application app{};  // only its frame step: the window is the benchmark's own
    app.window = window;
    Scene& scene = app.scene;
    scene.init(kWidth, kHeight);
    if (!scene.particles)
        return fail("the scene could not be built");
    scene.particles = std::make_unique<ParticleSystem>(count);
    scene.handleKey(GLFW_KEY_S);  // as in the frame benchmark
    // Turned half round, the camera sees none of the sprites: our code runs exactly as before,
    // but the driver's pixel work, slow under valgrind and not what is counted, drops out.
    for (int i = 0; i < 180; ++i)
        scene.handleKey(GLFW_KEY_K);

    // The first frames compile the driver's shader variants: slow under valgrind, and not ours.
    for (int i = 0; i < warmUp; ++i)
        runFrame(app);
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < frames; ++i)
        runFrame(app);
    CALLGRIND_STOP_INSTRUMENTATION;
    scene.release();
    closeWindow(window);
    return 0;
}
