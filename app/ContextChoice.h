// The run-time choice of the context, made the same way by the program (Application) and by the
// tests' and benchmarks' windows (tests/support/Window.cpp): the window GLFW makes with its
// defaults where its context can run the fountain; otherwise, where the target has one, the
// OpenGL ES 3.0 fallback's window in its place (windowplatform::hintFallback); where the driver
// makes no desktop context at all, the ES window at once. A window whose context falls short is
// destroyed before anyone sees it.
#pragma once

#include <functional>
#include <string>

#include "app/WindowPlatform.h"

struct GLFWwindow;

class ContextChoice {
  public:
    // Makes a window with the window hints given so far, its context current and whatever the
    // caller ties to it set up; nullptr where GLFW cannot make it. The window is the caller's:
    // where it throws, the caller releases what it made.
    using OpenWindow = std::function<GLFWwindow*()>;
    // Gives back a window that OpenWindow made and whose context cannot serve: the caller
    // destroys it, still unseen.
    using CloseWindow = std::function<void(GLFWwindow*)>;
    // Loads the current desktop context's entry points and checks it: empty where the fountain
    // can run on it, otherwise why not, as one line.
    using LoadDesktop = std::function<std::string()>;
    // GLFW's description of its last error, or nullptr where it has none to give.
    using LastError = std::function<const char*()>;

    ContextChoice(OpenWindow open, CloseWindow close, LastError lastError);

    // The first window: the desktop one, still to be checked by settle(); or, where GLFW made no
    // desktop context at all, the ES fallback's, loaded and checked already. nullptr where
    // neither can be made, with failure() set.
    GLFWwindow* first();

    // The first window checked: itself where its desktop context can run the fountain;
    // otherwise it is closed and the ES fallback's window is made, loaded and checked in its
    // place. nullptr where neither can serve, with failure() set.
    GLFWwindow* settle(GLFWwindow* window, const LoadDesktop& loadDesktop);

    // Why no window can run the fountain, as one line without a prefix: the desktop context's
    // shortfall and the ES context's.
    const std::string& failure() const { return failure_; }

  private:
    GLFWwindow* openOnES(windowplatform::LoadContext loadES, const std::string& desktop);
    GLFWwindow* fail(const std::string& why);

    OpenWindow open_;
    CloseWindow close_;
    LastError lastError_;
    std::string failure_;
};
