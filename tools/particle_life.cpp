// One particle's life as the program lives it, computed by the tests' CPU reference of the
// particle rule (tests/support/ParticleReference.h): after every frame, how high the particle is
// and how visible, from its start until it is emitted again, on a steady display of each rate
// given. scripts/how-it-works-pictures.sh plots it for docs/how-it-works.md.
//
//   orvanel_particle_life PARTICLE HZ...
//
// Prints a line "# particle N: S units/s, D degrees from the vertical", then for each HZ a block
// headed "# HZ Hz" of lines "age height opacity" (seconds, world units, the render pass's fade as
// blending takes it: never below 0), the blocks two blank lines apart, as gnuplot's `index` wants.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Application.h"
#include "tests/support/ParticleReference.h"

namespace {

// The program's clock runs ticks of Application::kFixedStep, 1/60 s.
const long kTicksPerSecond = std::lround(1.0 / Application::kFixedStep);

// The frames of one life on a display of `hz` frames a second. When frame k is drawn the clock
// has run floor(k * 60 / hz) ticks, each adding kTick to the particle clock (Scene::update), and
// then the frame runs one update pass (ParticleSystem::render). The particle is drawn where that
// pass left it, faded by its age on the clock.
void printLife(const reference::Particle& start, long hz) {
    std::printf("# %ld Hz\n", hz);
    reference::Particle p = start;
    float time = 0.0f;
    long ticks = 0;
    for (long frame = 1;; ++frame) {
        for (const long due = frame * kTicksPerSecond / hz; ticks < due; ++ticks)
            time = time + reference::kTick;
        p = reference::step(p, time);
        if (p.startTime != start.startTime)
            break;  // back at the origin: its next life begins
        if (time < p.startTime)
            continue;  // still waiting for its start
        const float opacity = std::max(0.0f, reference::transparency(p.startTime, time));
        std::printf("%.6f %.6f %.6f\n", time - p.startTime, p.position.y, opacity);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvanel_particle_life PARTICLE HZ...\n");
        return 2;
    }
    const int index = std::atoi(argv[1]);
    const reference::Fountain fountain = reference::Fountain::initial();
    if (index < 0 || index >= static_cast<int>(fountain.positions.size())) {
        std::fprintf(stderr, "orvanel_particle_life: no particle %s\n", argv[1]);
        return 2;
    }
    const reference::Particle start{fountain.positions[index], fountain.velocities[index],
                                    fountain.startTimes[index], fountain.initialVelocities[index]};
    const glm::vec3 v = start.velocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    std::printf("# particle %d: %.2f units/s, %.1f degrees from the vertical\n", index, speed,
                std::acos(v.y / speed) / reference::kOneDegree);
    for (int i = 2; i < argc; ++i) {
        const long hz = std::atol(argv[i]);
        if (hz <= 0) {
            std::fprintf(stderr, "orvanel_particle_life: not a rate: %s\n", argv[i]);
            return 2;
        }
        if (i > 2)
            std::printf("\n\n");
        printLife(start, hz);
    }
    return 0;
}
