// The start-up decision on the context: whether the fountain can run, and the one line that
// says why not. Pure: each case is what inspect() would have read from a driver.
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "app/OpenGLSupport.h"

namespace {

struct SupportCase {
    const char* name;
    unsigned glewResult;
    const char* glewMessage;
    int major;
    int minor;
    std::vector<const char*> missing;
    const char* shortfall;  // "" when the fountain can run
};

const SupportCase cases[] = {
    {"GLX context, everything loaded", GLEW_OK, "No error", 4, 5, {}, ""},
    // GLFW 3.4 on Wayland makes an EGL context; a GLEW built for GLX loads every entry point
    // and still answers that it found no GLX display.
    {"EGL context on Wayland", GLEW_ERROR_NO_GLX_DISPLAY, "Unknown error", 4, 6, {}, ""},
    {"GLX 1.1 only, entry points loaded",
     GLEW_ERROR_GLX_VERSION_11_ONLY,
     "Unknown error",
     4,
     0,
     {},
     ""},
    {"OpenGL 3.3",
     GLEW_OK,
     "No error",
     3,
     3,
     {},
     "OpenGL 4.0 or later is needed, the driver offers 3.3 (test driver)"},
    {"OpenGL 2.1, too old for GL_MAJOR_VERSION",
     GLEW_OK,
     "No error",
     2,
     1,
     {},
     "OpenGL 4.0 or later is needed, the driver offers 2.1 (test driver)"},
    {"no version could be read",
     GLEW_ERROR_NO_GL_VERSION,
     "Missing GL version",
     0,
     0,
     {"glActiveTexture", "glAttachShader"},
     "OpenGL 4.0 or later is needed, the driver offers 0.0 (test driver)"},
    {"one entry point missing",
     GLEW_OK,
     "No error",
     4,
     5,
     {"glDrawTransformFeedback"},
     "cannot load the OpenGL entry points: glDrawTransformFeedback missing"},
    {"entry points missing under EGL",
     GLEW_ERROR_NO_GLX_DISPLAY,
     "Unknown error",
     4,
     6,
     {"glBindVertexArray", "glGetSubroutineIndex", "glMapBufferRange"},
     "cannot load the OpenGL entry points: glBindVertexArray and 2 more missing "
     "(GLEW: Unknown error)"},
};

}  // namespace

TEST(OpenGLSupportTest, DecidesFromVersionAndEntryPoints) {
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenGLSupport support;
        support.glewResult = c.glewResult;
        support.glewMessage = c.glewMessage;
        support.major = c.major;
        support.minor = c.minor;
        support.renderer = "test driver";
        support.missing = c.missing;
        EXPECT_EQ(support.shortfall(), c.shortfall);
    }
}
