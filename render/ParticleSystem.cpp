// The particle system: initial state built once on the CPU, then every frame an update pass
// through transform feedback and a render pass of blended point sprites, entirely on the GPU.
// Scene::init constructs it, Scene::render drives it, Scene::release deletes it.
#include "render/ParticleSystem.h"

#include <cmath>
#include <memory>

#include <glm/gtc/type_ptr.hpp>

#include "camera/Degree.h"
#include "render/GLPlatform.h"
#include "render/PortableRandom.h"
#include "render/ResourceIds.h"
#include "render/ShaderProgram.h"
#include "render/SpritePicture.h"

namespace {

constexpr GLint kParticleCount = 4000;
constexpr float kConeDegrees = 30.0f;
constexpr float kMinSpeed = 1.25f;
constexpr float kSpeedRange = 0.25f;
// 0.00075f: particles join one after another, 1600 of them per lifetime.
constexpr float kStartTimeStep = 0.00075f;
constexpr float kLifetime = 1.2f;
constexpr float kGravity = -0.05f;
// 32767.0f, the generator's largest value: a draw divided by it lies in 0 to 1.
constexpr float kRandomMax = PortableRandom::kMax;

void fillBuffer(GLuint buffer, GLsizeiptr size, const void* data, GLenum usage) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, size, data, usage);
}

void attribute(GLuint location, GLuint buffer, GLint components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
}

constexpr unsigned short kSpriteResource = ORVANEL_RESOURCE_SPRITE;

}  // namespace

ParticleSystem::ParticleSystem() : ParticleSystem(kParticleCount) {
}

ParticleSystem::ParticleSystem(GLint count)
    : particleCount(count), texture(0),
      time(0.0f), positionBuffers{}, velocityBuffers{}, startTimeBuffers{},
      initialVelocityBuffer(0), vertexArrays{}, feedbacks{}, drawIndex(1) {
    init();
    loadSpriteTexture();
}

void ParticleSystem::init() {
    // The CPU copies of the initial state exist only while init runs.
    const std::size_t n = static_cast<std::size_t>(particleCount);
    std::unique_ptr<float[]> velocities(new float[3 * n]);
    std::unique_ptr<float[]> positions(new float[3 * n]);
    std::unique_ptr<float[]> startTimes(new float[n]);

    PortableRandom random;
    for (std::size_t i = 0; i < n; ++i) {
        const int r1 = random();  // three draws per particle, in this order
        const int r2 = random();
        const int r3 = random();
        const glm::vec3 velocity = initialVelocity(r1, r2, r3);
        positions[3 * i + 0] = 0.0f;
        positions[3 * i + 1] = 0.0f;
        positions[3 * i + 2] = 0.0f;
        velocities[3 * i + 0] = velocity.x;
        velocities[3 * i + 1] = velocity.y;
        velocities[3 * i + 2] = velocity.z;
    }

    // Accumulated in float, never i * step: the schedule is exactly these sums.
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        startTimes[i] = s;
        s = s + kStartTimeStep;
    }

    glGenBuffers(2, positionBuffers);
    glGenBuffers(2, velocityBuffers);
    glGenBuffers(2, startTimeBuffers);
    glGenBuffers(1, &initialVelocityBuffer);

    const GLsizeiptr vec3Bytes = static_cast<GLsizeiptr>(3 * n * sizeof(float));
    const GLsizeiptr floatBytes = static_cast<GLsizeiptr>(n * sizeof(float));
    fillBuffer(positionBuffers[0], vec3Bytes, positions.get(), GL_DYNAMIC_COPY);
    fillBuffer(positionBuffers[1], vec3Bytes, nullptr, GL_DYNAMIC_COPY);
    fillBuffer(velocityBuffers[0], vec3Bytes, velocities.get(), GL_DYNAMIC_COPY);
    fillBuffer(velocityBuffers[1], vec3Bytes, nullptr, GL_DYNAMIC_COPY);
    fillBuffer(initialVelocityBuffer, vec3Bytes, velocities.get(), GL_STATIC_DRAW);
    fillBuffer(startTimeBuffers[0], floatBytes, startTimes.get(), GL_DYNAMIC_COPY);
    fillBuffer(startTimeBuffers[1], floatBytes, nullptr, GL_DYNAMIC_COPY);

    velocities.reset();
    positions.reset();
    startTimes.reset();

    glGenVertexArrays(2, vertexArrays);
    for (int k = 0; k < 2; ++k) {
        glBindVertexArray(vertexArrays[k]);
        attribute(0, positionBuffers[k], 3);     // VertexPosition
        attribute(1, velocityBuffers[k], 3);     // VertexVelocity
        attribute(2, startTimeBuffers[k], 1);    // VertexStartTime
        attribute(3, initialVelocityBuffer, 3);  // VertexInitialVelocity
    }
    glBindVertexArray(0);

    // Binding i takes the program's captured output i: Position, Velocity, StartTime.
    glGenTransformFeedbacks(2, feedbacks);
    for (int k = 0; k < 2; ++k) {
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedbacks[k]);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, positionBuffers[k]);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 1, velocityBuffers[k]);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 2, startTimeBuffers[k]);
    }
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

// A particle leaves the origin within 30 degrees of +y (theta, spread evenly, so directions
// crowd towards the axis), at any azimuth phi, at 1.25 to 1.5 units per second. Every step is a
// float operation in this order, with sinf and cosf, so the fountain is the same everywhere.
glm::vec3 ParticleSystem::initialVelocity(int r1, int r2, int r3) {
    const float theta = ((static_cast<float>(r1) / kRandomMax) * kConeDegrees) * kOneDegree;
    const float phi = ((static_cast<float>(r2) / kRandomMax) * 360.0f) * kOneDegree;
    const float v = ((static_cast<float>(r3) / kRandomMax) * kSpeedRange) + kMinSpeed;
    return glm::vec3((std::cos(phi) * std::sin(theta)) * v, std::cos(theta) * v,
                     (std::sin(phi) * std::sin(theta)) * v);
}

// The caller has made `program` current: subroutine choices and uniforms go to it.
void ParticleSystem::render(const ShaderProgram& program, glm::mat4 projection, glm::mat4 view) {
    const GLPlatform& platform = glplatform::current();
    glDisable(GL_DEPTH_TEST);
    platform.enablePointSprites();

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);

    // Locations are looked up on every call and never tested: a missing name is location -1,
    // which GL ignores.
    const glm::vec3 accel(0.0f, kGravity, 0.0f);
    const glm::mat4 mvp = projection * view;
    glUniform1i(glGetUniformLocation(program.id, "ParticleTex"), 0);
    glUniform1f(glGetUniformLocation(program.id, "ParticleLifetime"), kLifetime);
    glUniform3fv(glGetUniformLocation(program.id, "Accel"), 1, glm::value_ptr(accel));
    glUniformMatrix4fv(glGetUniformLocation(program.id, "MVP"), 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform1f(glGetUniformLocation(program.id, "Time"), time);
    glUniform1f(glGetUniformLocation(program.id, "H"), kTick);

    // Update pass: read half 1 - drawIndex, capture the next state into half drawIndex.
    platform.selectPass(program.id, ParticlePass::update);
    glEnable(GL_RASTERIZER_DISCARD);
    const GLuint written[3] = {positionBuffers[drawIndex], velocityBuffers[drawIndex],
                               startTimeBuffers[drawIndex]};
    platform.bindCapture(feedbacks, drawIndex, written);
    glBeginTransformFeedback(GL_POINTS);
    glBindVertexArray(vertexArrays[1 - drawIndex]);
    glDrawArrays(GL_POINTS, 0, particleCount);
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);

    // Render pass: draw the half just written, all particleCount points of it.
    platform.selectPass(program.id, ParticlePass::render);
    glBindVertexArray(vertexArrays[drawIndex]);
    platform.drawCaptured(feedbacks[drawIndex], particleCount);

    drawIndex = 1 - drawIndex;

    platform.disablePointSprites();
    glEnable(GL_DEPTH_TEST);
}

// Moves the clock and every start time back by one period at once. Only the start times that
// the next update pass reads need rewriting: that pass overwrites the other half whole. With
// these magnitudes the float subtractions are exact, so every age is kept bit for bit.
void ParticleSystem::rebaseClock() {
    if (!glplatform::current().subtractFromEach(startTimeBuffers[1 - drawIndex], particleCount,
                                                kClockRebasePeriod))
        return;  // nothing moved, so the ages are still right; the next tick tries again
    time = time - kClockRebasePeriod;
}

// Uploads the embedded PNG into the sprite texture. A picture that cannot be found or decoded
// ends the run with a message: uploading from a missing bitmap would crash or show nothing.
void ParticleSystem::loadSpriteTexture() {
    const SpritePicture picture(kSpriteResource);

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glplatform::current().uploadPicture(picture.width, picture.height, picture.format,
                                        picture.pixels);
}  // the decoded picture is released here, after the upload

ParticleSystem::~ParticleSystem() {
    glDeleteBuffers(2, positionBuffers);
    glDeleteBuffers(2, velocityBuffers);
    glDeleteBuffers(2, startTimeBuffers);
    glDeleteBuffers(1, &initialVelocityBuffer);
    glDeleteVertexArrays(2, vertexArrays);
    glDeleteTransformFeedbacks(2, feedbacks);
    glDeleteTextures(1, &texture);
}
