// The application object: the window with its OpenGL context, the fixed-step frame loop, and
// the window event handlers that GLFW calls. main owns the one instance and calls run().
#pragma once

#include "render/Scene.h"

class ContextChoice;
struct GLFWwindow;

class Application {
  public:
    GLFWwindow* window = nullptr;  // the only window; its context is current for the whole run
    int savedWidth = 800;  // windowed geometry, saved on entering full screen, restored on leaving
    int savedHeight = 600;
    int savedX = 0;
    int savedY = 0;
    bool isFullscreen = false;  // true after our own switch to full screen
    Scene scene;
    // One simulation tick, 1/60 s (0x3f91111111111111): what start() sets fixedStep to.
    static constexpr double kFixedStep = 1.0 / 60.0;

    double fixedStep = kFixedStep;  // the tick in use
    double lastTime = 0.0;          // clock reading at the previous frame
    double accumulator = 0.0;       // time not yet simulated, in ticks, below 1.0 after each frame

    void run();

    // The pieces of run(), public so that the tests, the benchmarks and orvanel_snapshot drive
    // the program through the very steps it runs rather than through copies of them, and so
    // that the browser build calls start() once and frame() from the browser's animation frames.

    // Everything before the first frame: GLFW, the window, the OpenGL check, the clock, the
    // scene. Throws a one-line std::runtime_error on failure, with whatever it had made released
    // by shutdown().
    void start();
    // Start-up steps 2 to 6: the window with its names and icon, its user pointer, the four
    // handlers, the current context. The window stays hidden until start() has checked the
    // context.
    void openWindow();
    // One turn of the loop: events, the clock's ticks, one draw shown.
    void frame();
    // Steps 2 to 4 of a frame with the clock reading `now`: as many ticks as have built up.
    void advanceClock(double now);
    // The last steps of every frame: the scene drawn once and shown. Pictures and measurements
    // that run their own ticks (one per frame, as a 60 Hz display would) end each frame here too.
    void present();
    // Everything after the last frame, or after a start that failed part way: the scene
    // released while its context is current, then the window if there is one, then GLFW.
    void shutdown();

  private:
    ContextChoice contextChoice();
    void createWindow();
    void setUpWindow();
    void loadOpenGL();
    void buildScene();
    void settleWindowSystem();
};

// The window event handlers, registered by run(). Each finds the Application through the
// window's user pointer.
void onFramebufferSize(GLFWwindow* window, int width, int height);
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void onCursorPos(GLFWwindow* window, double x, double y);
void onMouseButton(GLFWwindow* window, int button, int action, int mods);
