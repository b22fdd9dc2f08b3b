// The browser side of WindowPlatform.h: a WebGL2 context (OpenGL ES 3.0) on the page's canvas and
// no second one, emscripten's GL entry points, and full screen through the page (web/page.js),
// since a browser has no monitor to hand a window to and keeps F12 for its own tools when it
// wants. The desktop ties, which a page has none of, come from WindowPlatformBare.cpp.
#include "app/WindowPlatform.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "app/Application.h"
#include "app/GLVersion.h"
#include "render/GLPlatform.h"

namespace {

EM_JS(void, pageToggleFullscreen, (), {
    if (globalThis.orvanelPage)
        globalThis.orvanelPage.toggleFullscreen();
});

}  // namespace

namespace windowplatform {

// OpenGL ES 3.0, that is WebGL2. The context itself is the page's (web/page.js makes it on the
// canvas, with its attributes, when it checks for WebGL2): a canvas has one WebGL2 context, and
// GLFW's request for one gets that, whatever it asks for.
void hintContext() {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
}

// The canvas is on the page from the start.
void showWindow(GLFWwindow*) {
}

// Emscripten's GLFW keeps no error text (the one of Debian 12's emscripten has no glfwGetError).
const char* lastError() {
    return nullptr;
}

// Emscripten's entry points are there from the start; the version says whether the canvas gave
// WebGL2, which reports itself as "OpenGL ES 3.0 (WebGL 2.0 ...)".
std::string loadOpenGL() {
    const GLubyte* reported = glGetString(GL_VERSION);
    const char* text = reported ? reinterpret_cast<const char*>(reported) : "";
    const GLVersion version(text);
    if (!version.es || !version.enough())
        return std::string("WebGL2 is needed, the browser offers \"") + text + "\"";
    glplatform::use(kOpenGLES);
    return "";
}

// A canvas has one WebGL2 context: without it there is nothing else to try.
LoadContext hintFallback(int) {
    return nullptr;
}

bool onFallback(GLFWwindow*) {
    return false;
}

// The page decides from the document's own state, so Escape, which leaves full screen without a
// key event reaching the program, is no trouble: the canvas follows whatever the page shows.
void toggleFullscreen(Application&) {
    pageToggleFullscreen();
}

}  // namespace windowplatform
