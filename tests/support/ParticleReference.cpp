// The CPU reference of the particle rule (ParticleReference.h). Every operation is a separate
// float operation in the order the definition gives, so the results are the defined bits.
#include "tests/support/ParticleReference.h"

#include <cmath>

#include "render/PortableRandom.h"

namespace reference {

namespace {

// Theta tilts away from the y axis and phi turns around it. For example, r1 = 0 gives straight up,
// and r3 from 0 to 32767 gives speeds from 1.25 to 1.5.
glm::vec3 velocityFromDraws(int r1, int r2, int r3) {
    const float theta = ((static_cast<float>(r1) / 32767.0f) * 30.0f) * kOneDegree;
    const float phi = ((static_cast<float>(r2) / 32767.0f) * 360.0f) * kOneDegree;
    const float v = ((static_cast<float>(r3) / 32767.0f) * 0.25f) + 1.25f;
    const float sinTheta = std::sin(theta);
    return glm::vec3((std::cos(phi) * sinTheta) * v, std::cos(theta) * v,
                     (std::sin(phi) * sinTheta) * v);
}

}  // namespace

Particle step(Particle p, float time) {
    if (time < p.startTime)
        return p;
    // The comparison is strict: at an age of exactly kLifetime the particle still takes an Euler
    // step.
    if (time - p.startTime > kLifetime) {
        p.position = glm::vec3(0.0f);
        p.velocity = p.initialVelocity;
        // Adding to the old start time, not taking `time`, keeps the particles' spacing: start 0.5
        // at clock 1.8 becomes 1.7.
        p.startTime = p.startTime + kLifetime;
    } else {
        // Position moves first, with the velocity from before this tick; swapping the two lines
        // changes the results.
        p.position = p.position + p.velocity * kTick;
        p.velocity = p.velocity + kAccel * kTick;
    }
    return p;
}

float transparency(float startTime, float time) {
    if (time < startTime)
        return 0.0f;
    // Not clamped: an age of 1.5 gives about -0.25.
    return 1.0f - (time - startTime) / kLifetime;
}

Fountain Fountain::initial(int count) {
    Fountain f;
    PortableRandom random;
    float start = 0.0f;
    for (int i = 0; i < count; ++i) {
        // Separate statements fix the order of the draws; as call arguments their order would be
        // unspecified.
        const int r1 = random();
        const int r2 = random();
        const int r3 = random();
        f.positions.push_back(glm::vec3(0.0f));
        f.velocities.push_back(velocityFromDraws(r1, r2, r3));
        f.startTimes.push_back(start);
        // The running sum accumulates rounding, so i * kStartTimeStep could differ in the last
        // bits.
        start = start + kStartTimeStep;
    }
    f.initialVelocities = f.velocities;
    return f;
}

void Fountain::updatePass(float time) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // initialVelocities is not written back, because step leaves it unchanged.
        const Particle next =
            step(Particle{positions[i], velocities[i], startTimes[i], initialVelocities[i]}, time);
        positions[i] = next.position;
        velocities[i] = next.velocity;
        startTimes[i] = next.startTime;
    }
}

}  // namespace reference
