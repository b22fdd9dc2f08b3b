// The two buffer halves of the real fountain over its first frames, for the diagram in
// docs/how-it-works.md: starts the program as it starts itself (as orvanel_snapshot does), runs
// FRAMES frames at one tick per frame and prints, for each, which half its update pass read and
// which it wrote and drew, and what the halves hold for a few particles, read back from the
// buffers. Run under Xvfb by scripts/how-it-works-pictures.sh.
//
//   orvanel_halves FRAMES PARTICLE...
//
// Lines "frame F clock T drawIndex D reads R writes W" (frame 0: the state Scene::init leaves,
// no pass, no reads or writes), then "half H particle N y Y start S" for each half that holds a
// state by then: half 0 from the start, the other once a frame has written it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/Application.h"
#include "render/ParticleSystem.h"
#include "render/Scene.h"

namespace {

// `count` floats of `buffer` from float `first` on, mapped for reading: the one read that both
// OpenGL 4.0 and the ES fallback have.
std::vector<float> readFloats(GLuint buffer, int first, int count) {
    std::vector<float> values(static_cast<std::size_t>(count));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLintptr offset = static_cast<GLintptr>(first) * sizeof(float);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * sizeof(float);
    if (const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes, GL_MAP_READ_BIT)) {
        const float* from = static_cast<const float*>(mapped);
        values.assign(from, from + count);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    return values;
}

void printHalf(const ParticleSystem& particles, int half, const std::vector<int>& chosen) {
    for (const int i : chosen) {
        const std::vector<float> position = readFloats(particles.positionBuffers[half], 3 * i, 3);
        const std::vector<float> start = readFloats(particles.startTimeBuffers[half], i, 1);
        std::printf("half %d particle %d y %.6f start %.6f\n", half, i, position[1], start[0]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvanel_halves FRAMES PARTICLE...\n");
        return 2;
    }
    const int frames = std::atoi(argv[1]);
    std::vector<int> chosen;
    for (int i = 2; i < argc; ++i)
        chosen.push_back(std::atoi(argv[i]));
    try {
        Application app;
        app.start();
        ParticleSystem& particles = *app.scene.particles;
        for (const int i : chosen) {
            if (i < 0 || i >= particles.particleCount) {
                std::fprintf(stderr, "orvanel_halves: no particle %d\n", i);
                return 2;
            }
        }
        // Scene::init filled half 0; the first frame reads it and writes the other.
        bool written[2] = {true, false};
        std::printf("frame 0 clock %.6f drawIndex %d\n", particles.time, particles.drawIndex);
        printHalf(particles, 0, chosen);
        for (int frame = 1; frame <= frames; ++frame) {
            const int writes = particles.drawIndex;  // the half this frame's passes write and draw
            app.scene.update();
            app.present();
            written[writes] = true;
            std::printf("frame %d clock %.6f drawIndex %d reads %d writes %d\n", frame,
                        particles.time, particles.drawIndex, 1 - writes, writes);
            for (int half = 0; half < 2; ++half) {
                if (written[half])
                    printHalf(particles, half, chosen);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());  // no display, no OpenGL, no shader program
        return 1;
    }
}
