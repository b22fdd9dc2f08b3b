// Entry of the browser build: starts the one Application on the page's canvas and hands its
// frame to the browser's animation frames, where the desktop program loops itself. The page
// (web/page.js) reports sizes through orvanel_resize and a lost context through orvanel_stop.
#include <exception>
#include <memory>
#include <utility>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "app/Application.h"
#include "app/WindowPlatform.h"

namespace {

// Lives past main once it has started: the browser calls its frames after main has returned.
std::unique_ptr<Application> app;
bool running = false;

// Emscripten's GLFW listens for gamepads from glfwInit on, for its joystick functions, and a page
// that listens makes the browser poll the gamepads on a thread of its own, about 60 times a
// second, for as long as the page is open (Chromium's "Gamepad polling thread": 1 to 2 ms of CPU
// per frame of the fountain). The program reads no joystick, so nothing listens.
EM_JS(void, stopGamepadListeners, (), {
    window.removeEventListener('gamepadconnected', GLFW.onGamepadConnected, true);
    window.removeEventListener('gamepaddisconnected', GLFW.onGamepadDisconnected, true);
});

void frame(void*) {
    app->frame();
}

}  // namespace

// The canvas's size in device pixels changed: the same handler the desktop's GLFW calls.
extern "C" EMSCRIPTEN_KEEPALIVE void orvanel_resize(int width, int height) {
    if (running)
        onFramebufferSize(app->window, width, height);
}

// The context is gone: no frame can draw any more.
extern "C" EMSCRIPTEN_KEEPALIVE void orvanel_stop() {
    emscripten_cancel_main_loop();
    running = false;
}

// A start that fails ends its Application, and with it what the start made, before the page
// shows why.
int main() {
    try {
        auto started = std::make_unique<Application>();
        started->start();
        app = std::move(started);
    } catch (const std::exception& e) {
        windowplatform::showFailureNotice(e.what());
        return 1;
    }
    stopGamepadListeners();
    running = true;
    // 0 frames a second: the browser's animation frames, one per display refresh.
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
