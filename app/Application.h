// The application object: the window with its OpenGL context, the fixed-step frame loop, and
// the window event handlers that GLFW calls. main owns the one instance and calls run(). What
// start() makes (GLFW, the window, the scene) is owned by its members and released by shutdown()
// or, at the latest, when the Application goes, so a start that fails needs no cleanup of its own.
#pragma once

#include "app/GLFWSession.h"
#include "app/WindowCloser.h"
#include "render/Scene.h"

class ContextChoice;
struct GLFWwindow;

class Application {
  private:
    // Members go in the reverse of the order they are declared in: the scene (below) first, while
    // the window's context is still current, then the window, then GLFW.
    GLFWSession glfw_;
    OwnedWindow ownWindow_;  // the window start() made, if any

  public:
    // The window the frames go to and the handlers find the Application through: the one start()
    // made, or one that a test or benchmark lends (it stays theirs to close).
    GLFWwindow* window = nullptr;
    int savedWidth = 800;  // windowed geometry, saved on entering full screen, restored on leaving
    int savedHeight = 600;
    int savedX = 0;
    int savedY = 0;
    bool isFullscreen = false;  // true after our own switch to full screen
    Scene scene;                // after the window: its GL objects go while the context is current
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
    // scene. Throws a one-line std::runtime_error on failure; what it had made is released by
    // shutdown() or with the Application.
    void start();
    // The window with its names and icon, its user pointer, the four handlers, the current
    // context. The window stays hidden until start() has checked the context.
    void openWindow();
    // One turn of the loop: events, the clock's ticks, one draw shown.
    void frame();
    // The clock read as `now`: the time since the last frame added to the accumulator, and as
    // many ticks run as have built up.
    void advanceClock(double now);
    // The last steps of every frame: the scene drawn once and shown. Pictures and measurements
    // that run their own ticks (one per frame, as a 60 Hz display would) end each frame here too.
    void present();
    // Everything after the last frame, or after a start that failed part way, for an
    // Application that lives on: the scene released while its context is current, then the
    // window start() made if there is one, then GLFW. The Application's end does the same.
    void shutdown();

  private:
    ContextChoice contextChoice();
    void createWindow();
    void holdWindow(GLFWwindow* made);
    void setUpWindow();
    void loadOpenGL();
    void buildScene();
};

// The window event handlers, registered on each window the Application makes (setUpWindow). Each
// finds the Application through the window's user pointer.
void onFramebufferSize(GLFWwindow* window, int width, int height);
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void onCursorPos(GLFWwindow* window, double x, double y);
void onMouseButton(GLFWwindow* window, int button, int action, int mods);
