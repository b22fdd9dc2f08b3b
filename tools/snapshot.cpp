// Pictures of the running fountain for the README and the headless run: starts the program as
// it starts itself (its window, its OpenGL check, its scene), then runs it at one tick per frame,
// as a 60 Hz display would, and saves frames read back from the window. Run under Xvfb by
// scripts/run.sh and scripts/make-pictures.sh.
//
//   orvanel_snapshot OUTPUT.png [FRAMES]            the frame after FRAMES frames (default 240)
//   orvanel_snapshot PREFIX FRAMES EVERY COUNT      COUNT frames, EVERY frames apart, after
//                                                   FRAMES warm-up frames: PREFIX-000.png, ...
//
// Either form may start with --keys "K*90 P*150 ...": camera keys pressed before the first
// frame, each NAME or NAME*TIMES, where NAME is a letter, UP, DOWN, LEFT, RIGHT, [ , ] or -.
// Then --rate HZ: instead of one tick per frame, the frames come HZ times a second of the
// program's clock and the program's own fixed-step clock decides how many ticks each runs, as on
// a display (or a driver) that shows HZ frames a second.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include <FreeImage.h>
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/Application.h"
#include "render/Scene.h"

namespace {

// GL reads rows bottom-up, which is the row order FreeImage stores: no flip. The picture has
// the framebuffer's size, which is the window's 800 x 600 unless the display scales it. RGBA is
// the one read both desktop GL and the ES fallback take; FreeImage keeps its own byte order.
bool saveFrame(GLFWwindow* window, const std::string& path) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        const unsigned char* from = &rgba[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            row[3 * x + FI_RGBA_RED] = from[4 * x + 0];
            row[3 * x + FI_RGBA_GREEN] = from[4 * x + 1];
            row[3 * x + FI_RGBA_BLUE] = from[4 * x + 2];
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_BEST_COMPRESSION);
    FreeImage_Unload(bitmap);
    if (!saved)
        std::fprintf(stderr, "orvanel_snapshot: cannot write %s\n", path.c_str());
    return saved;
}

// GLFW's key code for a NAME of --keys, or GLFW_KEY_UNKNOWN.
int keyNamed(const std::string& name) {
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return GLFW_KEY_A + (std::toupper(static_cast<unsigned char>(name[0])) - 'A');
    const struct {
        const char* name;
        int key;
    } named[] = {{"UP", GLFW_KEY_UP},          {"DOWN", GLFW_KEY_DOWN},
                 {"LEFT", GLFW_KEY_LEFT},      {"RIGHT", GLFW_KEY_RIGHT},
                 {"[", GLFW_KEY_LEFT_BRACKET}, {"]", GLFW_KEY_RIGHT_BRACKET},
                 {"-", GLFW_KEY_MINUS}};
    for (const auto& n : named) {
        if (name == n.name)
            return n.key;
    }
    return GLFW_KEY_UNKNOWN;
}

// Presses each key of the list as the window's key handler would pass it on. False, with a
// message, at the first token that names no key.
bool pressKeys(Scene& scene, const std::string& list) {
    std::istringstream tokens(list);
    std::string token;
    while (tokens >> token) {
        const std::size_t star = token.find('*');
        const int key = keyNamed(token.substr(0, star));
        const int times = star == std::string::npos ? 1 : std::atoi(token.c_str() + star + 1);
        if (key == GLFW_KEY_UNKNOWN || times < 1) {
            std::fprintf(stderr, "orvanel_snapshot: not a key: %s\n", token.c_str());
            return false;
        }
        for (int i = 0; i < times; ++i)
            scene.handleKey(key);
    }
    return true;
}

// What the command line asks for.
struct Request {
    std::string keys;    // --keys, or none
    double rate = 0.0;   // --rate: frames per second of the clock; 0 for one tick per frame
    std::string output;  // OUTPUT.png, or the series' PREFIX
    int warmUp = 240;    // frames before the first picture
    int every = 0;       // frames between the pictures of a series
    int count = 0;       // pictures in the series; none for a single picture
    bool series = false;
};

// One frame. As a steady 60 Hz display runs it: one tick, then the program's own end of a frame.
// At another rate: the clock read `frames` frames of 1/rate s after the start, its ticks run by
// the program's own clock, then the same end. The clock is given, not read: the pictures show
// the rate asked for however slowly this machine draws them.
void frame(Application& app, const Request& request, long frames) {
    if (request.rate > 0.0)
        app.advanceClock(static_cast<double>(frames) / request.rate);
    else
        app.scene.update();
    app.present();
}

// The program's own start, then the pictures asked for; true when every one was saved. A failed
// start throws the same one line the program would print, and the Application, which ends on the
// way out, closes its window first.
bool takePictures(const Request& request) {
    Application app;
    app.start();
    app.lastTime = 0.0;  // the clock of --rate counts from here
    long frames = 0;
    bool ok = pressKeys(app.scene, request.keys);
    for (int i = 0; ok && i < request.warmUp; ++i)
        frame(app, request, ++frames);
    if (ok && !request.series)
        ok = saveFrame(app.window, request.output);
    for (int n = 0; ok && n < request.count; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%03d.png", n);
        ok = saveFrame(app.window, request.output + suffix);
        for (int i = 0; ok && i < request.every; ++i)
            frame(app, request, ++frames);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    if (argc >= 3 && std::strcmp(argv[1], "--keys") == 0) {
        request.keys = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--rate") == 0) {
        request.rate = std::atof(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if ((argc != 2 && argc != 3 && argc != 5) || request.rate < 0.0) {
        std::fprintf(stderr,
                     "usage: orvanel_snapshot [--keys KEYS] [--rate HZ] OUTPUT.png [FRAMES]\n"
                     "       orvanel_snapshot [--keys KEYS] [--rate HZ] PREFIX FRAMES EVERY COUNT\n");
        return 2;
    }
    request.output = argv[1];
    if (argc >= 3)
        request.warmUp = std::atoi(argv[2]);
    request.series = argc == 5;
    if (request.series) {
        request.every = std::atoi(argv[3]);
        request.count = std::atoi(argv[4]);
    }
    try {
        return takePictures(request) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());  // no display, no OpenGL 4.0, no shader program
        return 1;
    }
}
