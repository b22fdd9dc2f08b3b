// The frame-time benchmark: in one process and one GL context, interleaved blocks of the floor
// (clear and swap), the bare mechanism (Mechanism.h) and the real Scene, then the Scene against
// the mechanism from 1,000 to 256,000 particles at two window sizes. Run by scripts/perf.sh
// under Xvfb; prints Markdown tables and writes "key value" lines to the summary file.
//
//   orvanel_frame_bench SUMMARY_FILE [--quick | --no-scaling]
//
// --no-scaling measures the default size only: scripts/perf.sh runs it so on the OpenGL ES 3.0
// fallback, under llvmpipe limited like a Raspberry Pi's driver.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "bench/Mechanism.h"
#include "bench/Timing.h"
#include "camera/FlyCamera.h"
#include "render/ParticleSystem.h"
#include "render/Scene.h"
#include "tests/support/Frame.h"
#include "tests/support/Window.h"

namespace {

struct Settings {
    int rounds;           // measured rounds, after one discarded warm-up round
    double blockSeconds;  // minimum length of one block
};

struct Variant {
    const char* name;
    std::function<void()> begin;  // state the variant's frames rely on
    std::function<void()> frame;  // one whole frame, swap included
    std::vector<bench::BlockResult> blocks;
};

GLFWwindow* window = nullptr;
Application app{};  // the program's frame step on the benchmark's window; its scene is measured
FILE* summary = nullptr;

void fail(const char* what) {
    std::fprintf(stderr, "orvanel_frame_bench: %s\n", what);
    std::exit(1);
}

// The window the program opens (800 x 600, GLFW's default hints), never held to the display's
// refresh.
void openBenchWindow() {
    WindowOptions options;
    options.who = "orvanel_frame_bench";
    window = openWindow(options);
    if (!window)
        std::exit(1);
    glfwSwapInterval(0);  // a real display would otherwise hold every variant at its refresh
}

// Waits until the X server has given the window its new size.
void setWindowSize(Scene& scene, int width, int height) {
    glfwSetWindowSize(window, width, height);
    int w = 0;
    int h = 0;
    const double deadline = bench::wallSeconds() + 5.0;
    do {
        glfwPollEvents();
        glfwGetFramebufferSize(window, &w, &h);
    } while ((w != width || h != height) && bench::wallSeconds() < deadline);
    if (w != width || h != height)
        fail("the window did not take the requested size");
    scene.resize(width, height);
}

// Round 0 warms caches and is dropped; each later round starts with a different variant so no
// variant always runs right after the same one.
void interleave(std::vector<Variant*>& variants, const Settings& settings) {
    const std::size_t n = variants.size();
    for (int round = 0; round <= settings.rounds; ++round) {
        for (std::size_t i = 0; i < n; ++i) {
            Variant& v = *variants[(i + static_cast<std::size_t>(round)) % n];
            v.begin();
            const bench::BlockResult r = bench::runBlock(v.frame, settings.blockSeconds);
            if (round > 0)
                v.blocks.push_back(r);
        }
    }
}

std::vector<double> wallOf(const Variant& v) {
    std::vector<double> values;
    for (const bench::BlockResult& b : v.blocks)
        values.push_back(b.wallMs);
    return values;
}

std::vector<double> cpuOf(const Variant& v) {
    std::vector<double> values;
    for (const bench::BlockResult& b : v.blocks)
        values.push_back(b.cpuMs);
    return values;
}

// Ratios of blocks of the same round: both saw the same load on the machine.
std::vector<double> pairedRatios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return ratios;
}

int framesPerBlock(const Variant& v) {
    std::vector<double> frames;
    for (const bench::BlockResult& b : v.blocks)
        frames.push_back(b.frames);
    return static_cast<int>(bench::statsOf(frames).median);
}

void note(const std::string& key, double value) {
    std::fprintf(summary, "%s %.4f\n", key.c_str(), value);
}

void printVariantRow(const char* label, const Variant& v) {
    std::printf("| %s | %s | %s | %d |\n", label,
                bench::formatStats(bench::statsOf(wallOf(v)), 2).c_str(),
                bench::formatStats(bench::statsOf(cpuOf(v)), 2).c_str(), framesPerBlock(v));
}

void printRatioRow(const char* label, const Variant& a, const Variant& b, const char* key) {
    const bench::Stats wall = bench::statsOf(pairedRatios(wallOf(a), wallOf(b)));
    const bench::Stats cpu = bench::statsOf(pairedRatios(cpuOf(a), cpuOf(b)));
    std::printf("| %s | %s | %s |\n", label, bench::formatStats(wall, 3).c_str(),
                bench::formatStats(cpu, 3).c_str());
    note(std::string(key) + "_wall", wall.median);
    note(std::string(key) + "_cpu", cpu.median);
}

// The demo's frame as a 60 Hz display drives it: one tick, one render, one swap.
Variant demoVariant() {
    return Variant{"D", [] {}, [] { runFrame(app); }, {}};
}

// The mechanism draws through the demo's camera, so both put the sprites on the same pixels.
Variant mechanismVariant(Scene& scene, bench::Mechanism& mechanism) {
    return Variant{
        "M",
        [&scene, &mechanism] { mechanism.begin(scene.projection * scene.camera->viewMatrix()); },
        [&mechanism] {
            mechanism.frame();
            glfwSwapBuffers(window);
        },
        {}};
}

Variant floorVariant() {
    return Variant{"F",
                   [] { glClearColor(0.0f, 0.0f, 0.0f, 1.0f); },
                   [] {
                       glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                       glfwSwapBuffers(window);
                   },
                   {}};
}

GLsizei spriteSize(const Scene& scene) {
    GLint size = 0;
    glBindTexture(GL_TEXTURE_2D, scene.particles->texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size);
    return size;
}

// A fresh particle system of `count` particles in place of the scene's current one.
void replaceParticles(Scene& scene, GLint count) {
    scene.particles = std::make_unique<ParticleSystem>(count);
}

void compareAtDefaultSize(Scene& scene, const Settings& settings) {
    bench::Mechanism mechanism(scene.particles->particleCount, spriteSize(scene));
    Variant floor = floorVariant();
    Variant bare = mechanismVariant(scene, mechanism);
    Variant demo = demoVariant();
    std::vector<Variant*> variants = {&floor, &bare, &demo};
    interleave(variants, settings);

    std::printf("| Frame | Wall ms/frame, median (min–max) | CPU ms/frame, median (min–max) "
                "| Frames per block |\n|---|---|---|---|\n");
    printVariantRow("F: clear and swap", floor);
    printVariantRow("M: bare mechanism", bare);
    printVariantRow("D: the demo's Scene", demo);
    std::printf("\n| Ratio (same round) | Wall, median (min–max) | CPU, median (min–max) |\n"
                "|---|---|---|\n");
    printRatioRow("D/M", demo, bare, "dm");
    printRatioRow("D/F", demo, floor, "df");
    note("floor_wall_ms", bench::statsOf(wallOf(floor)).median);
    note("demo_wall_ms", bench::statsOf(wallOf(demo)).median);
}

void scalingRow(Scene& scene, GLint count, int width, const Settings& settings) {
    replaceParticles(scene, count);
    bench::Mechanism mechanism(count, spriteSize(scene));
    Variant bare = mechanismVariant(scene, mechanism);
    Variant demo = demoVariant();
    std::vector<Variant*> variants = {&bare, &demo};
    interleave(variants, settings);
    const bench::Stats wallRatio = bench::statsOf(pairedRatios(wallOf(demo), wallOf(bare)));
    const bench::Stats cpuRatio = bench::statsOf(pairedRatios(cpuOf(demo), cpuOf(bare)));
    std::printf("| %d | %s | %s | %s | %s | %s | %s |\n", count,
                bench::formatStats(bench::statsOf(wallOf(demo)), 1).c_str(),
                bench::formatStats(bench::statsOf(wallOf(bare)), 1).c_str(),
                bench::formatStats(wallRatio, 3).c_str(),
                bench::formatStats(bench::statsOf(cpuOf(demo)), 1).c_str(),
                bench::formatStats(bench::statsOf(cpuOf(bare)), 1).c_str(),
                bench::formatStats(cpuRatio, 3).c_str());
    std::fflush(stdout);
    note("scaling_dm_cpu_" + std::to_string(width) + "_" + std::to_string(count), cpuRatio.median);
}

void scaling(Scene& scene, const Settings& settings) {
    const int sizes[2][2] = {{800, 600}, {1920, 1080}};
    const GLint counts[] = {1000, 4000, 16000, 64000, 256000};
    std::printf("\n## Frame time against the particle count\n\nD and M only, in the same "
                "process and context: blocks of at least %.1f s, %d rounds after a discarded "
                "warm-up round, for each count and window size. Medians (min–max) per frame; "
                "the ratios pair blocks of the same round.\n",
                settings.blockSeconds, settings.rounds);
    for (const auto& size : sizes) {
        setWindowSize(scene, size[0], size[1]);
        std::printf("\n**%d × %d**\n\n| Particles | D wall ms | M wall ms | D/M wall "
                    "| D CPU ms | M CPU ms | D/M CPU |\n|---|---|---|---|---|---|---|\n",
                    size[0], size[1]);
        for (GLint count : counts)
            scalingRow(scene, count, size[0], settings);
    }
}

void noteDriver() {
    std::fprintf(summary, "renderer %s\n", glGetString(GL_RENDERER));
    std::fprintf(summary, "version %s\n", glGetString(GL_VERSION));
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc == 3 && std::strcmp(argv[2], "--quick") == 0;
    const bool noScaling = argc == 3 && std::strcmp(argv[2], "--no-scaling") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !quick && !noScaling)) {
        std::fprintf(stderr, "usage: orvanel_frame_bench SUMMARY_FILE [--quick | --no-scaling]\n");
        return 2;
    }
    summary = std::fopen(argv[1], "w");
    if (!summary)
        fail("cannot write the summary file");
    openBenchWindow();
    noteDriver();

    app.window = window;
    Scene& scene = app.scene;
    scene.init(800, 600);
    if (!scene.particles)
        fail("the scene could not be built");
    scene.handleKey(GLFW_KEY_S);  // the camera stays put: a drifting one would pass the fountain

    compareAtDefaultSize(scene, quick ? Settings{2, 0.2} : Settings{7, 0.5});
    if (!noScaling)
        scaling(scene, quick ? Settings{1, 0.1} : Settings{5, 0.4});

    scene.release();
    closeWindow(window);
    std::fclose(summary);
    return 0;
}
