// One frame of the real scene as the program's frame loop runs it once its clock has decided
// the number of ticks: the ticks, one draw, one swap. Used by the GL tests and the benchmarks.
#pragma once

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "render/Scene.h"

inline void runFrame(Scene& scene, GLFWwindow* window, int ticks = 1) {
    for (int t = 0; t < ticks; ++t)
        scene.update();
    scene.render();
#if defined(ORVANEL_GLES)
    // Mesa's EGL on Xvfb ships every swapped frame to the X server through its socket, 15 ms
    // an 800 x 600 frame; the ES tests read buffers and the back buffer, never the window.
    (void)window;
    glFinish();
#else
    glfwSwapBuffers(window);  // as the loop does: the driver works the frame off
#endif
}
