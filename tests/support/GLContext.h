// The shared fixture of the GL tests: one real OpenGL context (Mesa's llvmpipe under Xvfb in
// CI), chosen as the program chooses it, made current for the whole test binary, and a recorder
// that fails a test on any GL error reported through GL_DEBUG_OUTPUT. Under a driver limited like
// a Raspberry Pi's (the ...ES tests) that is the OpenGL ES 3.0 fallback's context, with the same
// recorder through KHR_debug.
#pragma once

#include <string>
#include <vector>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace glcontext {

// The window that owns the context: 800 x 600, GLFW's default hints, as the program creates it
// (the ES fallback's under a limited driver).
GLFWwindow* window();

// True when the program's choice fell back to OpenGL ES 3.0, so the ES passes are in use.
bool es();

// Error messages the driver reported since the last call, emptied by the call.
std::vector<std::string> takeErrors();

// For frames whose pixels no test reads: the window's surface shrinks to one pixel, until
// restoreWindow() or the end of the test. Under qemu every swap of the ES runs copies the whole
// surface at a fraction of native speed, many times the rest of such a frame. The desktop
// context's runs keep the window as it is.
void shrinkWindow();

// The window back at 800 x 600, its surface too by the time this returns.
void restoreWindow();

}  // namespace glcontext

// Base of every GL test: checks after each test that the driver reported no error.
class GLTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};
