// The program's defined values, written once for the tests and the benchmarks, and taken from its
// definition rather than from the code under test.
#pragma once

#include <glm/glm.hpp>

namespace reference {

constexpr int kParticleCount = 4000;
constexpr float kTick = 0.0166666f;  // 0x3C888865: the clock tick and the shaders' step H
constexpr float kLifetime = 1.2f;
constexpr float kStartTimeStep = 0.00075f;  // particles join one after another
constexpr float kOneDegree = 0.017453292f;  // 0x3C8EFA35, the float nearest pi/180
constexpr int kPointSize = 30;              // the sprite's side on screen, in pixels
const glm::vec3 kAccel(0.0f, -0.05f, 0.0f);
const glm::vec3 kCameraStart(0.0f, 5.0f, 30.0f);

}  // namespace reference
