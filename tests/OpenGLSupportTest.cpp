// The start-up decision on the context: which API a version string names, whether the fountain
// can run on the desktop context or on the ES fallback's, the one line that says why not, and
// that no API's table is in use before a context was checked. Pure: each case is what inspect()
// would have read from a driver.
#include <stdexcept>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "app/OpenGLSupport.h"
#include "render/GLPlatform.h"

namespace {

struct SupportCase {
    const char* name;
    bool es;
    unsigned glewResult;
    const char* glewMessage;
    int major;
    int minor;
    std::vector<const char*> missing;
    const char* shortfall;  // "" when the fountain can run
};

const SupportCase cases[] = {
    {"GLX context, everything loaded", false, GLEW_OK, "No error", 4, 5, {}, ""},
    // GLFW 3.4 on Wayland makes an EGL context; a GLEW built for GLX loads every entry point
    // and still answers that it found no GLX display.
    {"EGL context on Wayland", false, GLEW_ERROR_NO_GLX_DISPLAY, "Unknown error", 4, 6, {}, ""},
    {"GLX 1.1 only, entry points loaded",
     false,
     GLEW_ERROR_GLX_VERSION_11_ONLY,
     "Unknown error",
     4,
     0,
     {},
     ""},
    {"OpenGL 3.3",
     false,
     GLEW_OK,
     "No error",
     3,
     3,
     {},
     "OpenGL 4.0 or later is needed, the driver offers 3.3 (test driver)"},
    {"OpenGL 2.1, too old for GL_MAJOR_VERSION",
     false,
     GLEW_OK,
     "No error",
     2,
     1,
     {},
     "OpenGL 4.0 or later is needed, the driver offers 2.1 (test driver)"},
    {"no version could be read",
     false,
     GLEW_ERROR_NO_GL_VERSION,
     "Missing GL version",
     0,
     0,
     {"glActiveTexture", "glAttachShader"},
     "OpenGL 4.0 or later is needed, the driver offers 0.0 (test driver)"},
    {"one entry point missing",
     false,
     GLEW_OK,
     "No error",
     4,
     5,
     {"glDrawTransformFeedback"},
     "cannot load the OpenGL entry points: glDrawTransformFeedback missing"},
    {"entry points missing under EGL",
     false,
     GLEW_ERROR_NO_GLX_DISPLAY,
     "Unknown error",
     4,
     6,
     {"glBindVertexArray", "glGetSubroutineIndex", "glMapBufferRange"},
     "cannot load the OpenGL entry points: glBindVertexArray and 2 more missing "
     "(GLEW: Unknown error)"},
    // The fallback's context, judged by the same rule against ES 3.0 and the ES passes' calls.
    {"ES 3.1, as on a Raspberry Pi 4", true, GLEW_OK, "No error", 3, 1, {}, ""},
    {"ES 3.0 through EGL", true, GLEW_ERROR_NO_GLX_DISPLAY, "Unknown error", 3, 0, {}, ""},
    {"ES 2.0, as on a Raspberry Pi 3",
     true,
     GLEW_OK,
     "No error",
     2,
     0,
     {},
     "OpenGL ES 3.0 or later is needed, the driver offers 2.0 (test driver)"},
    {"ES entry point missing",
     true,
     GLEW_OK,
     "No error",
     3,
     1,
     {"glBindTransformFeedback"},
     "cannot load the OpenGL ES entry points: glBindTransformFeedback missing"},
};

struct VersionCase {
    const char* version;  // GL_VERSION as drivers give it
    bool es;
    int major;
    int minor;
};

const VersionCase versions[] = {
    {"4.5 (Compatibility Profile) Mesa 22.3.6", false, 4, 5},
    {"3.1 Mesa 23.2.1-1~bpo12+rpt3", false, 3, 1},
    {"OpenGL ES 3.1 Mesa 23.2.1-1~bpo12+rpt3", true, 3, 1},
    {"OpenGL ES 3.2 Mesa 25.0.7-2", true, 3, 2},
    {"OpenGL ES 2.0 Mesa 22.3.6", true, 2, 0},
    // What emscripten reports for the browser's canvas: WebGL2, and WebGL 1 where only it is made.
    {"OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))", true, 3, 0},
    {"OpenGL ES 2.0 (WebGL 1.0 (OpenGL ES 2.0 Chromium))", true, 2, 0},
    {"OpenGL ES-CM 1.1 Mesa 22.3.6", false, 0, 0},  // no fallback of ours asks for ES 1
    {"", false, 0, 0},
};

}  // namespace

TEST(OpenGLSupportTest, ReadsTheApiAndVersionFromTheVersionString) {
    for (const VersionCase& c : versions) {
        SCOPED_TRACE(c.version);
        const GLVersion version(c.version);
        EXPECT_EQ(c.es, version.es);
        EXPECT_EQ(c.major, version.major);
        EXPECT_EQ(c.minor, version.minor);
    }
}

TEST(OpenGLSupportTest, DecidesFromVersionAndEntryPoints) {
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenGLSupport support;
        support.version.es = c.es;
        support.glewResult = c.glewResult;
        support.glewMessage = c.glewMessage;
        support.version.major = c.major;
        support.version.minor = c.minor;
        support.renderer = "test driver";
        support.missing = c.missing;
        EXPECT_EQ(support.shortfall(), c.shortfall);
    }
}

// Until the window side has checked a context and put its API's table in use, the render code
// has no table to call: asking for one is a one-line error, never a call through nothing.
TEST(OpenGLSupportTest, NoTableIsInUseBeforeAContextIsChecked) {
    try {
        glplatform::current();
        FAIL() << "current() gave a table before any was put in use";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("orvanel: the render code ran before any OpenGL context was checked",
                     e.what());
    }
    glplatform::use(kOpenGLES);
    EXPECT_EQ(&kOpenGLES, &glplatform::current());
}
