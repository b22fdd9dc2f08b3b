// The particle system on a real context: the initial state read back from every buffer, the
// layout of its vertex arrays and feedback objects, the ping-pong of the two halves, the motion
// over hundreds of frames against a CPU reference, the sprite texture, and the picture it makes.
// Run on the desktop context and, as ParticleSystemGLTestES, on a driver limited like a Raspberry
// Pi's, where the program's own choice falls back to OpenGL ES 3.0 (the browser build's API): the
// same program, cases, reference and bounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/FlyCamera.h"
#include "render/ParticleSystem.h"
#include "render/Scene.h"
#include "render/ShaderProgram.h"
#include "tests/support/GLBuffers.h"
#include "tests/support/GLContext.h"
#include "tests/support/ParticleReference.h"
#include "tests/support/SceneFixture.h"

namespace {

using reference::kLifetime;
using reference::kTick;
constexpr int kCount = reference::kParticleCount;

GLint bufferParameter(GLuint buffer, GLenum parameter) {
    GLint value = 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, parameter, &value);
    return value;
}

using ParticleSystemGLTest = SceneFixture;

// Level 0 of the bound 2D texture, as RGBA bytes with row 0 first. ES has no glGetTexImage: there
// the texture is read through a framebuffer.
std::vector<unsigned char> textureTexels(GLuint texture, int width, int height) {
    std::vector<unsigned char> texels(static_cast<std::size_t>(width) * height * 4);
    if (glcontext::es()) {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    return texels;
}

// The state that the motion test ends with, for ParticlePassesAgreeBitForBit to compare between
// the desktop and the ES passes on one driver: written to the file that ORVANEL_MOTION_FILE names
// (tests/CMakeLists.txt sets it for those two runs); the other drivers' runs write none.
const char* motionFile() {
    return std::getenv("ORVANEL_MOTION_FILE");
}

void writeMotionFile(const std::vector<glm::vec3>& positions,
                     const std::vector<glm::vec3>& velocities,
                     const std::vector<float>& startTimes) {
    if (!motionFile())
        return;
    std::FILE* file = std::fopen(motionFile(), "wb");
    ASSERT_NE(nullptr, file) << "cannot write " << motionFile();
    std::fwrite(positions.data(), sizeof(glm::vec3), positions.size(), file);
    std::fwrite(velocities.data(), sizeof(glm::vec3), velocities.size(), file);
    std::fwrite(startTimes.data(), sizeof(float), startTimes.size(), file);
    std::fclose(file);
}

}  // namespace

TEST_F(ParticleSystemGLTest, ConstructionUploadsTheInitialState) {
    const ParticleSystem& ps = *scene.particles;
    EXPECT_EQ(kCount, ps.particleCount);
    EXPECT_EQ(0.0f, ps.time);
    EXPECT_EQ(1, ps.drawIndex);

    // Bit for bit: every value is a defined sequence of float operations.
    const reference::Fountain expected = reference::Fountain::initial();
    const auto velocities = readBuffer<glm::vec3>(ps.velocityBuffers[0], kCount);
    const auto startTimes = readBuffer<float>(ps.startTimeBuffers[0], kCount);
    EXPECT_EQ(expected.positions, readBuffer<glm::vec3>(ps.positionBuffers[0], kCount));
    EXPECT_EQ(expected.velocities, velocities);
    EXPECT_EQ(expected.initialVelocities, readBuffer<glm::vec3>(ps.initialVelocityBuffer, kCount));
    EXPECT_EQ(expected.startTimes, startTimes);  // float sums, not i * 0.00075
    EXPECT_NE(3999 * reference::kStartTimeStep, startTimes.back());
    EXPECT_LT(startTimes.back(), 3.0f);

    const float cos30 = std::cos(30.0f * reference::kOneDegree);
    for (const glm::vec3& v : velocities) {
        const float speed = glm::length(v);
        ASSERT_GE(speed, 1.25f - 1e-5f);
        ASSERT_LE(speed, 1.5f + 1e-5f);
        ASSERT_GE(v.y, cos30 * 1.25f - 1e-5f);
        ASSERT_LE(v.y, 1.5f + 1e-5f);
        ASSERT_LE(std::hypot(v.x, v.z), 0.75f + 1e-5f);
    }

    // A second construction makes exactly the same fountain.
    ParticleSystem again;
    EXPECT_EQ(velocities, readBuffer<glm::vec3>(again.initialVelocityBuffer, kCount));
    EXPECT_EQ(startTimes, readBuffer<float>(again.startTimeBuffers[0], kCount));
}

TEST_F(ParticleSystemGLTest, BuffersArraysAndFeedbackObjectsAreLaidOut) {
    const ParticleSystem& ps = *scene.particles;
    struct BufferCase {
        const char* name;
        GLuint buffer;
        GLint size;
        GLint usage;
    };
    const BufferCase buffers[] = {
        {"position 0", ps.positionBuffers[0], 48000, GL_DYNAMIC_COPY},
        {"position 1", ps.positionBuffers[1], 48000, GL_DYNAMIC_COPY},
        {"velocity 0", ps.velocityBuffers[0], 48000, GL_DYNAMIC_COPY},
        {"velocity 1", ps.velocityBuffers[1], 48000, GL_DYNAMIC_COPY},
        {"start time 0", ps.startTimeBuffers[0], 16000, GL_DYNAMIC_COPY},
        {"start time 1", ps.startTimeBuffers[1], 16000, GL_DYNAMIC_COPY},
        {"initial velocity", ps.initialVelocityBuffer, 48000, GL_STATIC_DRAW},
    };
    for (const BufferCase& b : buffers) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.size, bufferParameter(b.buffer, GL_BUFFER_SIZE));
        EXPECT_EQ(b.usage, bufferParameter(b.buffer, GL_BUFFER_USAGE));
    }

    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        glBindVertexArray(ps.vertexArrays[k]);
        const GLuint sources[4] = {ps.positionBuffers[k], ps.velocityBuffers[k],
                                   ps.startTimeBuffers[k], ps.initialVelocityBuffer};
        const GLint components[4] = {3, 3, 1, 3};
        for (GLuint location = 0; location < 4; ++location) {
            GLint value = 0;
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
            EXPECT_EQ(GLint(sources[location]), value);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
            EXPECT_EQ(components[location], value);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
            EXPECT_EQ(GL_TRUE, value);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &value);
            EXPECT_EQ(GL_FLOAT, value);
        }
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, ps.feedbacks[k]);
        const GLuint targets[3] = {ps.positionBuffers[k], ps.velocityBuffers[k],
                                   ps.startTimeBuffers[k]};
        for (GLuint index = 0; index < 3; ++index) {
            GLint value = 0;
            glGetIntegeri_v(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, index, &value);
            EXPECT_EQ(GLint(targets[index]), value);
        }
    }
    glBindVertexArray(0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

// The first frame reads half 0 and writes and draws half 1; the second the other way round.
// The vertex array of the half just drawn stays bound, and the passes leave the depth test on
// and point sprites off. Its feedback object stays bound on the desktop; ES unbinds it before the
// render pass, since WebGL2 will not draw from buffers that a bound feedback object writes.
TEST_F(ParticleSystemGLTest, HalvesAlternateAndStateIsRestored) {
    ParticleSystem& ps = *scene.particles;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const int written = ps.drawIndex;
        EXPECT_EQ(frame % 2 == 0 ? 1 : 0, written);
        glDisable(GL_DEPTH_TEST);
        if (!glcontext::es())
            glEnable(GL_POINT_SPRITE);
        scene.update();
        scene.render();
        EXPECT_EQ(1 - written, ps.drawIndex);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        if (!glcontext::es()) {
            EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
        }
        EXPECT_FALSE(glIsEnabled(GL_RASTERIZER_DISCARD));
        GLint bound = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        EXPECT_EQ(GLint(ps.vertexArrays[written]), bound);
        glGetIntegerv(GL_TRANSFORM_FEEDBACK_BINDING, &bound);
        // The ES passes unbind it before drawing (render/GLPlatformES.cpp).
        EXPECT_EQ(glcontext::es() ? 0 : GLint(ps.feedbacks[written]), bound);
        // ES captures every half through feedbacks[0], pointed at the half it just wrote.
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, ps.feedbacks[glcontext::es() ? 0 : written]);
        const GLuint targets[3] = {ps.positionBuffers[written], ps.velocityBuffers[written],
                                   ps.startTimeBuffers[written]};
        for (GLuint index = 0; index < 3; ++index) {
            glGetIntegeri_v(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, index, &bound);
            EXPECT_EQ(GLint(targets[index]), bound);
        }
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
        // The half just written holds the same schedule: nothing has been recycled yet.
        EXPECT_EQ(reference::Fountain::initial().startTimes,
                  readBuffer<float>(ps.startTimeBuffers[written], kCount));
    }
}

// Hundreds of frames with a known pattern of ticks per frame (one, none, several), compared
// particle by particle with the CPU reference.
TEST_F(ParticleSystemGLTest, MotionFollowsTheReferenceFrameByFrame) {
    if (motionFile())
        std::remove(motionFile());  // never compare a file left by an earlier run
    ParticleSystem& ps = *scene.particles;
    reference::Fountain expected = reference::Fountain::initial();
    drawNothingVisible();

    const int pattern[] = {1, 1, 0, 3, 1, 2, 1, 0, 1, 1};
    float time = 0.0f;
    for (int f = 0; f < 300; ++f) {
        const int ticks = pattern[f % 10];
        for (int t = 0; t < ticks; ++t)
            time = time + kTick;
        frames(1, ticks);
        expected.updatePass(time);
    }
    ASSERT_EQ(time, ps.time);
    const int written = 1 - ps.drawIndex;
    const auto positions = readBuffer<glm::vec3>(ps.positionBuffers[written], kCount);
    const auto velocities = readBuffer<glm::vec3>(ps.velocityBuffers[written], kCount);
    const auto startTimes = readBuffer<float>(ps.startTimeBuffers[written], kCount);
    // Start times and recycling decisions are plain float sums and comparisons: exact. Motion
    // may differ where the GPU fuses a multiply-add: well under 1e-5 after a lifetime of steps.
    EXPECT_EQ(expected.startTimes, startTimes);
    for (int i = 0; i < kCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(expected.positions[i][k], positions[i][k], 1e-5f) << "particle " << i;
            ASSERT_NEAR(expected.velocities[i][k], velocities[i][k], 1e-6f) << "particle " << i;
        }
    }
    writeMotionFile(positions, velocities, startTimes);
}

// Particle 3999 starts at the 3999th float sum of 0.00075, just under 3 s: the 180th tick.
TEST_F(ParticleSystemGLTest, LastParticleJoinsAfter180Ticks) {
    ParticleSystem& ps = *scene.particles;
    drawNothingVisible();
    const float startTime = reference::Fountain::initial().startTimes.back();
    const glm::vec3 initial = readBuffer<glm::vec3>(ps.initialVelocityBuffer, kCount).back();
    for (int tick = 1; tick <= 181; ++tick) {
        frames(1);
        const int written = 1 - ps.drawIndex;
        const glm::vec3 position =
            readBuffer<glm::vec3>(ps.positionBuffers[written], kCount).back();
        if (tick < 180) {
            ASSERT_LT(ps.time, startTime);
            ASSERT_EQ(glm::vec3(0.0f), position) << "tick " << tick;
        } else {
            ASSERT_GE(ps.time, startTime);
            ASSERT_GT(position.y, 0.0f) << "tick " << tick;
            ASSERT_NEAR(initial.y * kTick * float(tick - 179), position.y, 1e-4f);
        }
    }
}

// At one tick per frame a particle rises at most about 1.8 and strays at most about 0.9 from
// the axis before it is recycled.
TEST_F(ParticleSystemGLTest, FountainStaysWithinItsEnvelope) {
    ParticleSystem& ps = *scene.particles;
    drawNothingVisible();
    float highest = 0.0f;
    float widest = 0.0f;
    for (int f = 0; f < 400; ++f) {
        frames(1);
        const auto positions = readBuffer<glm::vec3>(ps.positionBuffers[1 - ps.drawIndex], kCount);
        for (const glm::vec3& p : positions) {
            highest = std::max(highest, p.y);
            widest = std::max(widest, std::hypot(p.x, p.z));
        }
    }
    EXPECT_GT(highest, 1.6f);  // it does rise: the tallest particles reach near the top
    EXPECT_LT(highest, 1.82f);
    EXPECT_GT(widest, 0.8f);
    EXPECT_LT(widest, 0.91f);
}

TEST_F(ParticleSystemGLTest, SpriteTextureIsThePictureUpright) {
    const ParticleSystem& ps = *scene.particles;
    glBindTexture(GL_TEXTURE_2D, ps.texture);
    GLint value = 0;
    // The levels' sizes can be asked from ES 3.1 on; on an ES 3.0 driver (an older PC's) the
    // texels read back below are the check.
    glGetIntegerv(GL_MINOR_VERSION, &value);
    if (!glcontext::es() || value >= 1) {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
        EXPECT_EQ(256, value);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
        EXPECT_EQ(256, value);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
        EXPECT_EQ(GL_RGBA8, value);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &value);
        EXPECT_EQ(0, value);  // level 0 only
    }
    const GLenum parameters[4][2] = {{GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                     {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                     {GL_TEXTURE_WRAP_S, GL_REPEAT},
                                     {GL_TEXTURE_WRAP_T, GL_REPEAT}};
    for (const auto& p : parameters) {
        glGetTexParameteriv(GL_TEXTURE_2D, p[0], &value);
        EXPECT_EQ(GLint(p[1]), value);
    }

    const std::vector<unsigned char> texels = textureTexels(ps.texture, 256, 256);
    // Row 127 from the bottom is row 128 from the top: the picture's pixel (128, 128).
    const unsigned char* t = &texels[(127 * 256 + 128) * 4];
    EXPECT_EQ(44, int(t[0]));
    EXPECT_EQ(250, int(t[1]));
    EXPECT_EQ(62, int(t[2]));
    EXPECT_EQ(129, int(t[3]));
    // Texture row 0 is the picture's bottom row, which is cyan: a red/blue swap would show.
    const unsigned char* bottom = &texels[128 * 4];
    EXPECT_EQ(0, int(bottom[0]));
    EXPECT_EQ(254, int(bottom[1]));
    EXPECT_EQ(254, int(bottom[2]));
    EXPECT_EQ(21, int(bottom[3]));
    unsigned char maxAlpha = 0;
    for (std::size_t i = 3; i < texels.size(); i += 4)
        maxAlpha = std::max(maxAlpha, texels[i]);
    EXPECT_EQ(191, int(maxAlpha));
}

// The picture after four seconds at one tick per frame, the camera held where it starts: a
// green-and-cyan cone rising from where the projection puts the origin, black elsewhere.
// Thresholds sit far from what rounding can move: a sprite pixel is tens of levels bright in
// green, the background exactly 0.
TEST_F(ParticleSystemGLTest, FountainAppearsWhereTheProjectionPutsIt) {
    scene.camera->speed = 0.0f;
    drawNothingVisible();  // the frames move the particles alike whatever they show
    for (int f = 0; f < 240; ++f)
        frames(1);
    drawVisibly();
    scene.render();  // draw once more and read the back buffer before it is swapped
    std::vector<unsigned char> pixels(800 * 600 * 4);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](int x, int y) { return &pixels[(y * 800 + x) * 4]; };

    const glm::mat4 mvp = scene.projection * scene.camera->viewMatrix();
    auto project = [&](const glm::vec3& p) {
        const glm::vec4 clip = mvp * glm::vec4(p, 1.0f);
        return glm::vec2((clip.x / clip.w * 0.5f + 0.5f) * 800,
                         (clip.y / clip.w * 0.5f + 0.5f) * 600);
    };
    const glm::vec2 base = project(glm::vec3(0.0f));
    const glm::vec2 top = project(glm::vec3(0.0f, 1.7f, 0.0f));
    ASSERT_GT(top.y - base.y, 40.0f);  // the fountain spans tens of pixels on screen

    // Bright pixels: where are they, and are they green to cyan?
    int count = 0, lowest = 600, highest = -1, left = 800, right = -1;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const unsigned char* p = at(x, y);
            if (p[1] < 24)
                continue;
            ++count;
            EXPECT_GT(p[1], 2 * p[0]) << "not green or cyan at " << x << ", " << y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GT(count, 2000);
    // Sprites are 30 pixels wide, so the bright region reaches about 15 pixels past the
    // particles' centres.
    EXPECT_NEAR(base.y, lowest, 20.0f);
    EXPECT_NEAR(top.y, highest, 25.0f);
    EXPECT_NEAR(base.x, 0.5f * (left + right), 6.0f);    // symmetric about the axis
    EXPECT_LT(right - left, 1.6f * (highest - lowest));  // taller than wide: an upward jet

    // An upward cone: wider near the top than just above the base.
    auto widthAt = [&](int y) {
        int first = -1, last = -1;
        for (int x = 0; x < 800; ++x) {
            if (at(x, y)[1] >= 24) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return first < 0 ? 0 : last - first;
    };
    const int nearBase = static_cast<int>(base.y) + 20;
    const int nearTop = static_cast<int>(top.y) - 15;
    EXPECT_GT(widthAt(nearTop), widthAt(nearBase));

    // Black away from the fountain: the corners and a band well below its base.
    for (const glm::ivec2 corner :
         {glm::ivec2(5, 5), glm::ivec2(794, 5), glm::ivec2(5, 594), glm::ivec2(794, 594)}) {
        const unsigned char* p = at(corner.x, corner.y);
        EXPECT_EQ(0, p[0] + p[1] + p[2]) << corner.x << ", " << corner.y;
    }
    const int belowBase = static_cast<int>(base.y) - 40;
    ASSERT_GE(belowBase, 0) << "the fountain's base is too low in the picture to look below it";
    for (int x = 0; x < 800; ++x)
        ASSERT_EQ(0, at(x, belowBase)[1]) << "lit below the base at x = " << x;
}
