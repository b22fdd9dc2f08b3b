// The fountain: particle state in GPU buffers, advanced by a transform-feedback pass and drawn as
// textured point sprites by a second pass, the two buffer halves swapping roles every frame.
// The scene creates it once the program has linked, ticks its clock and calls render per frame.
#pragma once

#include <glm/glm.hpp>

#include "render/GL.h"

class ShaderProgram;

class ParticleSystem {
  public:
    // 0.0166666f (0x3C888865), deliberately not 1/60 (0x3C888889): what each tick adds to the
    // clock (Scene::update) and the update pass's step H, the same float, so that motion and
    // ages agree bit for bit at one tick per frame.
    static constexpr float kTick = 0.0166666f;
    // Once the clock reaches kClockRebaseAt (after about 68 minutes), it and every start time
    // drop by kClockRebasePeriod. Ages are differences, so they stay exactly as they were, and
    // the float clock never grows so large that its ticks are rounded: past 2^18 s a tick of
    // 0.0166666 s would count as 0.03125, past 2^19 s it would not advance at all.
    static constexpr float kClockRebaseAt = 4096.0f;
    static constexpr float kClockRebasePeriod = 2048.0f;

    GLint particleCount;        // sizes every buffer and the update draw
    GLuint texture;             // the sprite picture
    float time;                 // particle clock in seconds; Scene::update advances it
    GLuint positionBuffers[2];  // half 0 and half 1
    GLuint velocityBuffers[2];
    GLuint startTimeBuffers[2];
    GLuint initialVelocityBuffer;  // shared by both halves, never written after init
    GLuint vertexArrays[2];        // vertexArrays[k] reads half k
    GLuint feedbacks[2];           // feedbacks[k] writes half k
    GLint drawIndex;               // the half the next render writes and draws

    ParticleSystem();
    explicit ParticleSystem(GLint count);  // other sizes, for measurements
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void init();
    static glm::vec3 initialVelocity(int r1, int r2, int r3);  // from three draws of 0..32767
    void loadSpriteTexture();
    void render(const ShaderProgram& program, glm::mat4 projection, glm::mat4 view);
    void rebaseClock();
};
