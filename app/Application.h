// The application object: the window with its OpenGL context, the fixed-step frame loop, and
// the window event handlers that GLFW calls. main owns the one instance and calls run().
#pragma once

#include "render/Scene.h"

struct GLFWwindow;

class Application {
  public:
    GLFWwindow* window;  // the only window; its context is current for the whole run
    int savedWidth;      // windowed geometry, saved on entering full screen, restored on leaving
    int savedHeight;
    int savedX;
    int savedY;
    bool isFullscreen;  // true after our own switch to full screen
    Scene scene;
    double fixedStep;    // 1/60 s, one simulation tick (0x3f91111111111111)
    double lastTime;     // clock reading at the previous frame
    double accumulator;  // time not yet simulated, in ticks, below 1.0 after each frame

    void run();

    // Steps 2 to 4 of a frame with the clock reading `now`: as many ticks as have built up.
    void advanceClock(double now);

    // Start-up steps 2 to 6: the window with its names and icon, its user pointer, the four
    // handlers, the current context.
    // Public so that the handler tests take the handlers from a window opened exactly this way.
    void openWindow();

  private:
    void start();
    void showIcon();
    void loadOpenGL();
    void buildScene();
    void frame();
    void shutdown();
    void settleWindowSystem();
};

// The window event handlers, registered by run(). Each finds the Application through the
// window's user pointer.
void onFramebufferSize(GLFWwindow* window, int width, int height);
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void onCursorPos(GLFWwindow* window, double x, double y);
void onMouseButton(GLFWwindow* window, int button, int action, int mods);
