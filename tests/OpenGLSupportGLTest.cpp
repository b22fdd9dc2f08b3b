// The start-up check on a real context: what inspect() reads from the driver after glewInit,
// and that every entry point the core calls is named when GLEW failed to load it. Run on the
// desktop context and, as OpenGLSupportGLTestES, on the ES fallback's, each with its own passes.
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "app/OpenGLSupport.h"
#include "render/GLPlatform.h"
#include "tests/support/GLContext.h"

using OpenGLSupportGLTest = GLTest;

// llvmpipe offers 4.5 (or, limited, ES 3.1) with everything loaded, whatever GLEW's own code
// says: the code that Wayland's EGL context gets from a GLX build of GLEW changes nothing.
TEST_F(OpenGLSupportGLTest, TheTestDriverRunsTheFountain) {
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    for (unsigned result : {unsigned(GLEW_OK), unsigned(GLEW_ERROR_NO_GLX_DISPLAY)}) {
        SCOPED_TRACE(result);
        OpenGLSupport support;
        support.inspect(result);
        EXPECT_EQ(support.version.major, major);
        EXPECT_EQ(support.version.es, glcontext::es());
        EXPECT_EQ(support.renderer, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        EXPECT_TRUE(support.missing.empty());
        EXPECT_EQ(support.shortfall(), "");
    }
}

// Every function the core calls with each API's passes, as the build lists them from its sources
// (gl_calls_desktop.inc, gl_calls_es.inc). Those
// beyond GL 1.1 are pointers that GLEW fills, and their addresses have another type than GL 1.1's
// functions, which the GL library exports itself and which cannot be missing: the overloads
// below tell the two apart without a list of our own.
namespace {

struct CalledFunction {
    const char* name;
    void** pointer;  // GLEW's pointer; null for a GL 1.1 function
};

template <typename Function> CalledFunction called(const char* name, Function** pointer) {
    return CalledFunction{name, reinterpret_cast<void**>(pointer)};
}

template <typename Result, typename... Arguments>
CalledFunction called(const char* name, Result (*)(Arguments...)) {
    return CalledFunction{name, nullptr};
}

#define ORVANEL_GL_CALL(name) called(#name, &name),
const std::vector<CalledFunction> kCalledOnDesktop = {
#include "gl_calls_desktop.inc"
};
const std::vector<CalledFunction> kCalledOnES = {
#include "gl_calls_es.inc"
};
#undef ORVANEL_GL_CALL

const std::vector<CalledFunction>& calledHere() {
    return glcontext::es() ? kCalledOnES : kCalledOnDesktop;
}

bool isCalled(const std::vector<CalledFunction>& called, const std::string& name) {
    for (const CalledFunction& f : called) {
        if (name == f.name)
            return true;
    }
    return false;
}

}  // namespace

// GLEW leaves a pointer null when the driver lacks the function; the check must name each one the
// program calls, or the first frame would call through a null pointer. Each pointer is put back
// before the next case.
TEST_F(OpenGLSupportGLTest, EveryEntryPointTheCoreCallsIsCheckedByName) {
    // The lists are read from the sources: if one missed the particle passes, it read nothing.
    for (const char* name : {"glBeginTransformFeedback", "glDrawTransformFeedback",
                             "glTransformFeedbackVaryings", "glUniformSubroutinesuiv", "glEnable"})
        EXPECT_TRUE(isCalled(kCalledOnDesktop, name)) << name << " is not in the desktop list";
    for (const char* name : {"glBeginTransformFeedback", "glTransformFeedbackVaryings",
                             "glBindTransformFeedback", "glUniform1i", "glEnable"})
        EXPECT_TRUE(isCalled(kCalledOnES, name)) << name << " is not in the ES list";
    EXPECT_FALSE(isCalled(kCalledOnES, "glUniformSubroutinesuiv"));
    const std::string api = glcontext::es() ? "OpenGL ES" : "OpenGL";
    for (const CalledFunction& f : calledHere()) {
        if (!f.pointer)
            continue;
        SCOPED_TRACE(f.name);
        void* const loaded = *f.pointer;
        ASSERT_NE(nullptr, loaded) << "the test driver does not have it";
        *f.pointer = nullptr;
        OpenGLSupport support;
        support.inspect(GLEW_OK);
        *f.pointer = loaded;
        ASSERT_EQ(support.missing.size(), 1u);
        EXPECT_STREQ(support.missing[0], f.name);
        EXPECT_EQ(support.shortfall(),
                  "cannot load the " + api + " entry points: " + f.name + " missing");
    }
}
