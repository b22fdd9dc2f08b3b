// Whether the context that GLFW made can run the fountain: what start-up learns of it (GLEW's
// result, the version, which entry points were loaded) and the one-line reason when it cannot.
// Application::start inspects the context once; the decision itself needs no context.
#pragma once

#include <string>
#include <vector>

class OpenGLSupport {
  public:
    unsigned glewResult = 0;  // glewInit's code, GLEW_OK (0) or one of its errors
    std::string glewMessage;  // GLEW's text for that code
    int major = 0;            // context version, 0.0 when it cannot be read
    int minor = 0;
    std::string renderer;              // the driver's name, for the message
    std::vector<const char*> missing;  // entry points the program calls that were not loaded

    // Reads everything above from the current context. glewInit must have run.
    void inspect(unsigned result);
    // Empty when the fountain can run; otherwise why not, as one line without a prefix.
    std::string shortfall() const;
};
