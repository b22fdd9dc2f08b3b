// The browser build's window platform (app/WindowPlatform.h): emscripten's GLFW on the page's
// canvas (web/page.js).
//
// Implements:
// - the context: WebGL2 (OpenGL ES 3.0), which the page makes on the canvas, with emscripten's
//   entry points, checked by its version, and the WebGL2 passes;
// - full screen through the page, since a browser has no monitor to hand a window to and keeps
//   F12 for its own tools when it wants;
// - the failure notice: the page shows the one line in words, as the only place it is seen.
// Leaves out:
// - a second context: a canvas has one WebGL2 context, and without it there is nothing to try;
// - GLFW's error text: emscripten's GLFW keeps none (Debian 12's has no glfwGetError);
// - the window's identity: the browser names the tab after the page, whose icon is its own;
// - a window-system check and a lost display: the page reports a lost context itself.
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

EM_JS(void, pageShowFailure, (const char* text), {
    if (globalThis.orvanelPage)
        globalThis.orvanelPage.showFailure(UTF8ToString(text));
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
    glplatform::use(kOpenGLES);  // in this build, WebGL2's passes
    return "";
}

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

void checkWindowSystem() {
}

void hintIdentity() {
}

void showIcon(GLFWwindow*) {
}

std::string lostDisplay() {
    return std::string();
}

void showFailureNotice(const char* message) {
    pageShowFailure(message);
}

}  // namespace windowplatform
