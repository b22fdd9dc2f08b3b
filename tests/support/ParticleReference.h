// The particle rule on the CPU, written out from its definition and independent of the code under
// test: the fountain's constants, its initial state, the update step in float, in the order the
// shader takes it, and the render pass's fade. The particle tests compare the GPU against it; the
// benchmark's bare mechanism starts from the same initial state, so both draw the same fountain;
// tools/particle_life.cpp plots one particle's life from it for docs/how-it-works.md.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "tests/support/Constants.h"

namespace reference {

struct Particle {
    glm::vec3 position, velocity;
    float startTime;
    glm::vec3 initialVelocity;
};

// One update pass for one particle with the particle clock at `time`: waiting particles pass
// through, living ones take one Euler step of kTick, expired ones go back to the origin with
// their initial velocity and a start time one lifetime later.
Particle step(Particle p, float time);

// What the render pass fades a particle by, with the clock at `time`: 1 as it leaves, 0 one
// lifetime later and below 0 after that (blending then counts it as 0, invisible); 0 while it
// waits for its start time.
float transparency(float startTime, float time);

// The whole fountain: the state of every particle, as separate arrays like the GPU buffers.
struct Fountain {
    std::vector<glm::vec3> positions, velocities, initialVelocities;
    std::vector<float> startTimes;

    // The state before the first pass: every particle at the origin with the velocity drawn
    // from three values of the C standard's example generator, start times as running float
    // sums of kStartTimeStep.
    static Fountain initial(int count = kParticleCount);

    // The update pass over every particle.
    void updatePass(float time);
};

}  // namespace reference
