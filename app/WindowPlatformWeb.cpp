// The browser side of WindowPlatform.h: a WebGL2 context (OpenGL ES 3.0) on the page's canvas,
// emscripten's GL entry points, and full screen through the page (web/page.js), since a browser
// has no monitor to hand a window to and keeps F12 for its own tools when it wants.
#include "app/WindowPlatform.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>
#include <emscripten/em_js.h>

#include "app/Application.h"

namespace {

EM_JS(void, pageToggleFullscreen, (), {
    if (globalThis.orvanelPage)
        globalThis.orvanelPage.toggleFullscreen();
});

}  // namespace

namespace windowplatform {

// An opaque canvas without stencil: the fountain needs neither, and a canvas with alpha costs
// the browser a blend with the page behind it on every frame.
void hintContext() {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
}

// Emscripten's entry points are there from the start; the version says whether the canvas gave
// WebGL2 ("OpenGL ES 3.0 (WebGL 2.0 ...)").
// Emscripten's GLFW keeps no error text (the one of Debian 12's emscripten has no glfwGetError).
const char* lastError() {
    return nullptr;
}

std::string loadOpenGL() {
    const GLubyte* version = glGetString(GL_VERSION);
    const std::string text = version ? reinterpret_cast<const char*>(version) : "";
    if (text.compare(0, 11, "OpenGL ES 3") != 0)
        return "WebGL2 is needed, the browser offers \"" + text + "\"";
    return "";
}

// The page decides from the document's own state, so Escape, which leaves full screen without a
// key event reaching the program, is no trouble: the canvas follows whatever the page shows.
void toggleFullscreen(Application&) {
    pageToggleFullscreen();
}

// A page has no desktop entry to be tied to and no window system of its own to check: the
// browser names the tab after the page and reports a lost canvas itself.
void checkWindowSystem() {
}

void hintIdentity() {
}

void showIcon(GLFWwindow*) {
}

std::string lostDisplay() {
    return std::string();
}

}  // namespace windowplatform
