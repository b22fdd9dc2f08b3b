// Entry of the browser build: starts the one Application on the page's canvas and hands its
// frame to the browser's animation frames, where the desktop program loops itself. The page
// (web/page.js) reports sizes through orvanel_resize, a lost WebGL context through orvanel_lose
// and its return through orvanel_restore, and asks orvanel_fountain_behind whether the camera
// has flown past the fountain.
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "app/Application.h"
#include "app/WindowPlatform.h"
#include "camera/FlyCamera.h"
#include "render/GL.h"  // before GLFW, which would bring in the system gl.h
#include <GLFW/glfw3.h>
#include "render/ParticleSystem.h"
#include "render/ShaderProgram.h"

namespace {

// Lives past main once it has started: the browser calls its frames after main has returned.
std::unique_ptr<Application> app;
bool running = false;
bool contextLost = false;

// Emscripten's GLFW listens for gamepads from glfwInit on, for its joystick functions, and a page
// that listens makes the browser poll the gamepads on a thread of its own, about 60 times a
// second, for as long as the page is open (Chromium's "Gamepad polling thread": 1 to 2 ms of CPU
// per frame of the fountain). The program reads no joystick, so nothing listens.
EM_JS(void, stopGamepadListeners, (), {
    window.removeEventListener('gamepadconnected', GLFW.onGamepadConnected, true);
    window.removeEventListener('gamepaddisconnected', GLFW.onGamepadDisconnected, true);
});

// The first frame comes as soon as main() has returned, the others at the browser's animation
// frames: the page has been painted once already (web/page.js makes the context after its first
// paint), and an engine that starts the next animation frame only once the last paint is on the
// screen (WebKit) would otherwise draw the fountain only after that, a third of a second later
// under a software renderer.
bool drawnOnce = false;

void frame(void*) {
    app->frame();
    if (!drawnOnce) {
        drawnOnce = true;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);  // one frame a display refresh
    }
}

// The scene's GL objects made again in the context the browser gave back: Scene::init builds the
// program, a particle system and the fixed state as at the start. The camera is the one the
// visitor steered, so the one init makes is replaced by it. The new particle system starts from
// its first state (clock 0, the particles joining one after another), which is what the visitor
// saw at the start: the old particles' places went with the context, and the old clock with new
// start times would send all 4000 out of the origin in the same frame.
void rebuildScene() {
    Scene& scene = app->scene;
    std::unique_ptr<FlyCamera> kept = std::move(scene.camera);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(app->window, &width, &height);
    try {
        scene.init(width, height);  // throws for a sprite that cannot be loaded
    } catch (...) {
        scene.camera = std::move(kept);  // the keys still reach it
        throw;
    }
    scene.camera = std::move(kept);
    if (!scene.program->linked)
        throw std::runtime_error("orvanel: the particle shader program could not be built again "
                                 "after the WebGL context came back");
}

}  // namespace

// The canvas's size in device pixels changed: the same handler the desktop's GLFW calls.
extern "C" EMSCRIPTEN_KEEPALIVE void orvanel_resize(int width, int height) {
    if (running)
        onFramebufferSize(app->window, width, height);
}

// The browser took the WebGL context back, and with it every GL object: the frames pause, and the
// program and the particle system go (their deletes do nothing in a lost context but give the
// names back). The camera stays, and the keys still steer it.
extern "C" EMSCRIPTEN_KEEPALIVE void orvanel_lose() {
    if (!running || contextLost)
        return;
    contextLost = true;
    emscripten_pause_main_loop();
    app->scene.particles.reset();
    app->scene.program.reset();
}

// The context is back: the scene's GL objects are made again and the frames go on, from the
// clock as it stood when the context went (the time without one is not simulated: the camera
// does not jump ahead). Returns 0, after the page has shown why, when they cannot be made.
extern "C" EMSCRIPTEN_KEEPALIVE int orvanel_restore() {
    if (!running || !contextLost)
        return 1;
    try {
        rebuildScene();
    } catch (const std::exception& e) {
        running = false;
        windowplatform::showFailureNotice(e.what());
        return 0;
    }
    contextLost = false;
    app->lastTime = glfwGetTime();
    emscripten_resume_main_loop();
    return 1;
}

// Whether the fountain, at the origin, lies behind the camera's eye: the camera looks along -back.
extern "C" EMSCRIPTEN_KEEPALIVE int orvanel_fountain_behind() {
    if (!running)
        return 0;
    const FlyCamera& camera = *app->scene.camera;
    return glm::dot(camera.position, camera.back) <= 0.0f ? 1 : 0;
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
    // The first frame at once, on a timeout (1000 frames a second), then one per animation frame
    // (frame).
    emscripten_set_main_loop_arg(frame, nullptr, 1000, false);
    return 0;
}
