// The start-up check on a real context: what inspect() reads from the driver after glewInit,
// and that an entry point GLEW failed to load is found by name.
#include <string>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "app/OpenGLSupport.h"
#include "tests/support/GLContext.h"

using OpenGLSupportGLTest = GLTest;

// llvmpipe offers 4.5 with everything loaded, whatever GLEW's own code says: the code that
// Wayland's EGL context gets from a GLX build of GLEW changes nothing.
TEST_F(OpenGLSupportGLTest, TheTestDriverRunsTheFountain) {
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    for (unsigned result : {unsigned(GLEW_OK), unsigned(GLEW_ERROR_NO_GLX_DISPLAY)}) {
        SCOPED_TRACE(result);
        OpenGLSupport support;
        support.inspect(result);
        EXPECT_EQ(support.major, major);
        EXPECT_EQ(support.renderer, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        EXPECT_TRUE(support.missing.empty());
        EXPECT_EQ(support.shortfall(), "");
    }
}

// GLEW leaves a pointer null when the driver lacks the function; the check must notice each one
// the particle passes rely on. The pointer is put back before the next case.
TEST_F(OpenGLSupportGLTest, AnEntryPointNotLoadedIsNamed) {
    struct PointCase {
        const char* name;
        void** pointer;
    };
    const PointCase cases[] = {
        {"glDrawTransformFeedback", reinterpret_cast<void**>(&glDrawTransformFeedback)},
        {"glGetSubroutineIndex", reinterpret_cast<void**>(&glGetSubroutineIndex)},
        {"glMapBufferRange", reinterpret_cast<void**>(&glMapBufferRange)},
        {"glTransformFeedbackVaryings", reinterpret_cast<void**>(&glTransformFeedbackVaryings)},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        void* const loaded = *c.pointer;
        *c.pointer = nullptr;
        OpenGLSupport support;
        support.inspect(GLEW_OK);
        *c.pointer = loaded;
        ASSERT_EQ(support.missing.size(), 1u);
        EXPECT_STREQ(support.missing[0], c.name);
        EXPECT_EQ(support.shortfall(),
                  std::string("cannot load the OpenGL entry points: ") + c.name + " missing");
    }
}
