// The context's API and version as its GL_VERSION string gives them, and the one rule on them:
// the fountain runs on OpenGL 4.0 or later, or on OpenGL ES 3.0 or later. The desktop program's
// check of each context (app/OpenGLSupport.h) and the browser's of its WebGL2 context
// (app/WindowPlatformWeb.cpp) both judge by it. Needs no context.
#pragma once

class GLVersion {
  public:
    bool es = false;  // an OpenGL ES context: its version string starts "OpenGL ES "
    int major = 0;    // 0.0 when the string names no version
    int minor = 0;

    GLVersion() = default;
    // Reads a GL_VERSION string: "4.5 (Compatibility Profile) Mesa ...", "OpenGL ES 3.1 Mesa ..."
    // or WebGL2's "OpenGL ES 3.0 (WebGL 2.0 ...)".
    explicit GLVersion(const char* version);

    // The major version the fountain needs on this API: 4 on OpenGL, 3 on OpenGL ES.
    int neededMajor() const;
    // True when the fountain can run on this version of its API.
    bool enough() const;
};
