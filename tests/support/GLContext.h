// The shared fixture of the GL tests: one real OpenGL context (Mesa's llvmpipe under Xvfb in
// CI) made current for the whole test binary, and a recorder that fails a test on any GL error
// reported through GL_DEBUG_OUTPUT. The ES test programs get an OpenGL ES 3.0 context through
// EGL instead, with the same recorder through KHR_debug.
#pragma once

#include <string>
#include <vector>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace glcontext {

// The window that owns the context: 800 x 600, GLFW's default hints, as the program creates it
// (an ES 3.0 context in the ES test programs).
GLFWwindow* window();

// Error messages the driver reported since the last call, emptied by the call.
std::vector<std::string> takeErrors();

}  // namespace glcontext

// Base of every GL test: checks after each test that the driver reported no error.
class GLTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};
