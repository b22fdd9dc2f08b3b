// Start-up, the frame loop and shutdown of the one window, and the event handlers GLFW calls
// from inside glfwPollEvents or a window change. Everything runs on the main thread.
#include "app/Application.h"

#include <stdexcept>
#include <string>

#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>

#include "app/ContextChoice.h"
#include "app/WindowPlatform.h"
#include "render/ShaderProgram.h"

namespace {

// One line naming what failed, with GLFW's own description when it has one.
std::runtime_error glfwFailure(const char* what) {
    const char* description = windowplatform::lastError();
    std::string message = std::string("orvanel: ") + what;
    if (description)
        message += std::string(": ") + description;
    return std::runtime_error(message);
}

Application& applicationOf(GLFWwindow* window) {
    return *static_cast<Application*>(glfwGetWindowUserPointer(window));
}

}  // namespace

void Application::run() {
    start();
    // A compositor that went away also ends the loop: GLFW reports it only as a close request,
    // and only when its own event round notices, while a further round on the broken connection
    // can spin for ever (see windowplatform::displayHolds).
    while (!glfwWindowShouldClose(window) && windowplatform::displayHolds())
        frame();
    // Asked before shutdown disconnects.
    const std::string lost = windowplatform::lostDisplay();
    shutdown();
    if (!lost.empty())
        throw std::runtime_error("orvanel: " + lost);
}

// A failure at any step leaves what the steps before it made to the members that own it.
void Application::start() {
    windowplatform::checkWindowSystem();  // before GLFW connects, which may crash on what it finds
    if (!glfw_.open())
        throw glfwFailure("cannot initialise GLFW");
    openWindow();
    loadOpenGL();
    windowplatform::showWindow(window);  // only now: a context that falls short is never seen
    // Primed before the scene is built, so the time init takes is simulated by the first frame.
    fixedStep = kFixedStep;
    lastTime = glfwGetTime();
    accumulator = 0.0;
    buildScene();
}

void Application::openWindow() {
    savedWidth = 800;
    savedHeight = 600;
    isFullscreen = false;
    ContextChoice choice = contextChoice();
    window = choice.first();
    if (!window)
        throw std::runtime_error("orvanel: " + choice.failure());
}

// The context's choice on this Application: every window it makes is created with the program's
// hints, owned at once and set up as the program's window, so `window` always holds the one it
// made last; one it turns down is closed as the program's window closes.
ContextChoice Application::contextChoice() {
    return ContextChoice(
        [this] {
            createWindow();
            if (window)
                setUpWindow();
            return window;
        },
        [this](GLFWwindow*) { holdWindow(nullptr); }, windowplatform::lastError);
}

void Application::createWindow() {
    windowplatform::hintContext();
    windowplatform::hintIdentity();
    holdWindow(glfwCreateWindow(savedWidth, savedHeight, "Orvanel", nullptr, nullptr));
}

// The window in use is the one owned, whichever start() made last; the one owned before closes.
void Application::holdWindow(GLFWwindow* made) {
    ownWindow_.reset(made);
    window = made;
}

void Application::setUpWindow() {
    glfwSetWindowUserPointer(window, this);  // before the handlers, which look it up
    glfwSetFramebufferSizeCallback(window, onFramebufferSize);
    glfwSetKeyCallback(window, onKey);
    glfwSetCursorPosCallback(window, onCursorPos);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwMakeContextCurrent(window);
    windowplatform::showIcon(window);  // throws for an icon picture that cannot be decoded
}

// The context GLFW made with its defaults first; where it falls short, the ES fallback's. Where
// neither can run the fountain, one line names both.
void Application::loadOpenGL() {
    ContextChoice choice = contextChoice();
    window = choice.settle(window, windowplatform::loadOpenGL);
    if (!window)
        throw std::runtime_error("orvanel: " + choice.failure());
}

// The first size comes from GLFW directly, not through the size handler.
void Application::buildScene() {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    scene.init(width, height);   // throws for a sprite that cannot be loaded
    if (!scene.program->linked)  // never a frame without a camera or particles
        throw std::runtime_error("orvanel: the particle shader program could not be built "
                                 "(the driver's log is above, on standard output)");
}

void Application::frame() {
    glfwPollEvents();  // keys and sizes reach the handlers before the clock is read
    advanceClock(glfwGetTime());
    present();
}

void Application::present() {
    scene.render();
    if (windowplatform::displayHolds())  // a connection that broke in this frame's round: no swap
        glfwSwapBuffers(window);
}

void Application::advanceClock(double now) {
    accumulator += (now - lastTime) / fixedStep;
    lastTime = now;
    while (accumulator >= 1.0) {
        scene.update();
        accumulator -= 1.0;
    }
}

// The order of the members' own end (Application.h): the context is still current while the
// scene deletes its GL objects; the window closes before GLFW ends. A start that failed may have
// made no window, or no scene.
void Application::shutdown() {
    scene.release();
    holdWindow(nullptr);
    glfw_.close();
}

void onFramebufferSize(GLFWwindow* window, int width, int height) {
    Application& app = applicationOf(window);
    if (width == 0 || height == 0)
        return;  // minimised: keep the viewport and projection as they were
    app.scene.resize(width, height);
}

void onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    Application& app = applicationOf(window);
    if (action != GLFW_PRESS && action != GLFW_REPEAT)
        return;  // a release does nothing
    if (key == GLFW_KEY_F12) {
        windowplatform::toggleFullscreen(app);
        return;
    }
    app.scene.handleKey(key);
}

void onCursorPos(GLFWwindow* window, double /*x*/, double /*y*/) {
    applicationOf(window);  // mouse motion is received and has no effect
}

void onMouseButton(GLFWwindow* window, int /*button*/, int /*action*/, int /*mods*/) {
    applicationOf(window);  // so are the buttons
}
