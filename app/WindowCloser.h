// How the program's window goes: its handlers cleared, one more round of events while the display
// holds, then the window destroyed. OwnedWindow is the window as Application owns it, closed so
// whenever it is replaced or released.
#pragma once

#include <memory>

struct GLFWwindow;

class WindowCloser {
  public:
    void operator()(GLFWwindow* window) const;
};

using OwnedWindow = std::unique_ptr<GLFWwindow, WindowCloser>;
