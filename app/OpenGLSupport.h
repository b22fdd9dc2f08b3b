// Whether the context that GLFW made can run the fountain: what start-up learns of it (GLEW's
// result, the version string, which entry points were loaded) and the one-line reason when it
// cannot. The same rule judges the OpenGL 4.0 context the program asks for first and the OpenGL
// ES 3.0 one it falls back to (app/WindowPlatform.h); the decision itself needs no context.
#pragma once

#include <string>
#include <vector>

#include "app/GLVersion.h"

class GLPlatform;

class OpenGLSupport {
  public:
    unsigned glewResult = 0;  // glewInit's code, GLEW_OK (0) or one of its errors
    std::string glewMessage;  // GLEW's text for that code
    GLVersion version;        // the context's API and version, 0.0 when they cannot be read
    std::string renderer;     // the driver's name, for the message
    std::vector<const char*> missing;  // entry points the program calls that were not loaded

    // Reads everything above from the current context. glewInit must have run.
    void inspect(unsigned result);
    // Empty when the fountain can run; otherwise why not, as one line without a prefix.
    std::string shortfall() const;

    // The program's first try: loads the current context's entry points with GLEW, as GLFW made
    // it with its defaults, and checks it. Where it can run the fountain the desktop passes are
    // in use and the result is empty; otherwise it is the shortfall.
    static std::string loadDesktop();
    // The same for any context whose entry points GLEW can load as it stands: where it can run
    // the fountain, `passes` are put in use.
    static std::string load(const GLPlatform& passes);
};
