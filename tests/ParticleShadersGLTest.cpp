// The particle shaders' contract through the real program and the real passes: a few known
// particles go through one update pass and every captured float is compared with a CPU
// reference of the rule; single sprites are drawn and their pixels read back.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "render/ParticleSystem.h"
#include "render/Scene.h"
#include "render/ShaderProgram.h"
#include "tests/support/Constants.h"
#include "tests/support/GLBuffers.h"
#include "tests/support/ParticleReference.h"
#include "tests/support/SceneFixture.h"

namespace {

using reference::kLifetime;
using reference::kPointSize;
using reference::Particle;

// A scene whose particle system holds exactly the given particles in half 0, so the next
// render reads them and captures their next state into half 1.
class ParticleShadersGLTest : public SceneFixture {
  protected:
    void load(const std::vector<Particle>& particles, float time) {
        scene.particles = std::make_unique<ParticleSystem>(static_cast<GLint>(particles.size()));
        std::vector<glm::vec3> positions, velocities, initial;
        std::vector<float> startTimes;
        for (const Particle& p : particles) {
            positions.push_back(p.position);
            velocities.push_back(p.velocity);
            startTimes.push_back(p.startTime);
            initial.push_back(p.initialVelocity);
        }
        ParticleSystem& ps = *scene.particles;
        writeBuffer(ps.positionBuffers[0], positions);
        writeBuffer(ps.velocityBuffers[0], velocities);
        writeBuffer(ps.startTimeBuffers[0], startTimes);
        writeBuffer(ps.initialVelocityBuffer, initial);
        ps.time = time;
    }
};

// The GPU may fuse a multiply and an add where the CPU rounds twice: half an ulp of the result
// per operation, so a few ulps of the larger operand bound the difference.
void expectClose(float expected, float actual, const char* what) {
    const float magnitude = std::fabs(expected);
    const float ulp = std::nextafter(magnitude, INFINITY) - magnitude;
    EXPECT_NEAR(expected, actual, 4.0f * ulp + 1e-7f) << what;
}

}  // namespace

TEST_F(ParticleShadersGLTest, UpdatePassMatchesTheCpuRule) {
    const float time = 2.5f;
    // A start time whose age is exactly one lifetime in float arithmetic.
    const float exactlyLifetime = time - kLifetime;
    ASSERT_EQ(kLifetime, time - exactlyLifetime);
    struct ParticleCase {
        const char* name;
        Particle particle;
    };
    const glm::vec3 v(0.3f, 1.4f, -0.2f);
    const glm::vec3 v0(-0.1f, 1.3f, 0.25f);
    const ParticleCase cases[] = {
        {"waiting: passes through", {{0.5f, 0.7f, -0.3f}, v, 2.75f, v0}},
        {"start time equal to the clock: first Euler step", {{0, 0, 0}, v, time, v0}},
        {"alive", {{0.2f, 0.9f, 0.1f}, v, 2.0f, v0}},
        {"age exactly the lifetime: one more step", {{0.4f, 1.6f, 0.2f}, v, exactlyLifetime, v0}},
        {"expired: back to the origin, one lifetime later", {{0.4f, 1.7f, 0.2f}, v, 1.2f, v0}},
        {"several lifetimes behind: recycled once", {{0.1f, 0.2f, 0.3f}, v, -3.0f, v0}},
    };
    std::vector<Particle> particles;
    for (const ParticleCase& c : cases)
        particles.push_back(c.particle);
    load(particles, time);

    scene.render();

    const ParticleSystem& ps = *scene.particles;
    const auto positions = readBuffer<glm::vec3>(ps.positionBuffers[1], particles.size());
    const auto velocities = readBuffer<glm::vec3>(ps.velocityBuffers[1], particles.size());
    const auto startTimes = readBuffer<float>(ps.startTimeBuffers[1], particles.size());
    for (std::size_t i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Particle expected = reference::step(particles[i], time);
        for (int k = 0; k < 3; ++k) {
            expectClose(expected.position[k], positions[i][k], "position");
            expectClose(expected.velocity[k], velocities[i][k], "velocity");
        }
        EXPECT_EQ(expected.startTime, startTimes[i]);  // a plain float sum: exact
    }
    // Recycling and waiting copy values through: those are bit-exact.
    EXPECT_EQ(particles[0].position, positions[0]);
    EXPECT_EQ(particles[0].velocity, velocities[0]);
    EXPECT_EQ(glm::vec3(0.0f), positions[4]);
    EXPECT_EQ(v0, velocities[4]);
    EXPECT_LT(time - startTimes[5], time - particles[5].startTime);
    EXPECT_GT(time - startTimes[5], kLifetime);  // still expired: recycled again next pass
}

// One sprite at the centre of the window over a grey background, from a texture in four
// quadrants: its lower half (t < 0.5) green on the left and blue on the right, its upper half red
// on the left and white on the right. Each row: the particle's age, and what it draws.
TEST_F(ParticleShadersGLTest, RenderPassFadesByAgeAndFlipsTheSprite) {
    struct Colour {
        unsigned char r, g, b;
    };
    const Colour green{0, 255, 0}, blue{0, 0, 255}, red{255, 0, 0}, white{255, 255, 255};
    std::vector<unsigned char> texels(256 * 256 * 4);
    for (int row = 0; row < 256; ++row) {
        for (int col = 0; col < 256; ++col) {
            const bool lower = row < 128;  // texture row 0 is t = 0
            const bool left = col < 128;   // column 0 is s = 0
            const Colour c = lower ? (left ? green : blue) : (left ? red : white);
            unsigned char* t = &texels[(row * 256 + col) * 4];
            t[0] = c.r;
            t[1] = c.g;
            t[2] = c.b;
            t[3] = 255;
        }
    }
    // The point's coordinate runs from its upper left corner: s to the right as in the texture,
    // t downwards, so the top of the sprite shows the texture's bottom rows and the sides stay as
    // they are. A mirror either way swaps two colours. 10 pixels from the centre of the 30 x 30
    // point is well inside each quadrant.
    struct Spot {
        const char* name;
        int dx, dy;  // from the centre, y up as glReadPixels counts
        Colour expected;
    };
    const Spot spots[] = {
        {"upper left", -10, 10, green},
        {"upper right", 10, 10, blue},
        {"lower left", -10, -10, red},
        {"lower right", 10, -10, white},
    };
    // Values chosen so every expected channel is far from a rounding boundary: the read-back
    // may differ from the exact blend by one step of 1/255, never more.
    struct TranspCase {
        const char* name;
        float startTime;  // with the clock at 2.5
        float transp;     // what the render pass computes
    };
    const float time = 2.5f;
    const TranspCase cases[] = {
        {"just emitted: Transp 1", time, 1.0f},
        {"one lifetime old: Transp 0, invisible", time - kLifetime, 0.0f},
        {"far expired: Transp negative, invisible", -5.0f, -1.0f},
        {"waiting: Transp 0, invisible", 3.0f, 0.0f},
    };
    const int grey = 128;
    for (const TranspCase& c : cases) {
        SCOPED_TRACE(c.name);
        load({{{0, 0, 0}, {0, 0, 0}, c.startTime, {0, 0, 0}}}, time);
        glBindTexture(GL_TEXTURE_2D, scene.particles->texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        scene.projection = glm::mat4(1.0f);  // with an identity view, MVP is identity

        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(scene.program->id);
        scene.particles->render(*scene.program, scene.projection, glm::mat4(1.0f));

        // The point covers 30 x 30 pixels around the centre (400, 300) of the 800 x 600 view.
        unsigned char outside[4];
        glReadPixels(400, 300 + 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
        EXPECT_NEAR(grey, outside[0], 1);
        for (const Spot& spot : spots) {
            SCOPED_TRACE(spot.name);
            unsigned char p[4];
            glReadPixels(400 + spot.dx, 300 + spot.dy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            // Transp 0 gives alpha 0; a negative one is clamped to 0 before blending.
            const Colour want = c.transp > 0.0f ? spot.expected : Colour{grey, grey, grey};
            EXPECT_NEAR(want.r, p[0], 1);
            EXPECT_NEAR(want.g, p[1], 1);
            EXPECT_NEAR(want.b, p[2], 1);
        }
    }
}

// Half transparent: with a texel of colour c and alpha a, a particle at Transp T adds c*a*T^2
// over black, since both the colour and the alpha are scaled by T.
TEST_F(ParticleShadersGLTest, RenderPassScalesColourAndAlphaByTransp) {
    const unsigned char texel[4] = {200, 240, 100, 255};
    std::vector<unsigned char> texels(256 * 256 * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = texel[i % 4];
    const float time = 2.5f;
    const float startTime = time - 0.6f;  // half a lifetime old
    load({{{0, 0, 0}, {0, 0, 0}, startTime, {0, 0, 0}}}, time);
    const float transp = reference::transparency(startTime, time);
    glBindTexture(GL_TEXTURE_2D, scene.particles->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    scene.projection = glm::mat4(1.0f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(scene.program->id);
    scene.particles->render(*scene.program, scene.projection, glm::mat4(1.0f));
    unsigned char pixel[4];
    glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(texel[k] * transp * transp, pixel[k], 1.5) << "channel " << k;
}

// The sprite's size on screen, whichever API sets it (glPointSize on desktop OpenGL, the vertex
// shader in ES): one just-emitted particle at the centre, drawn with an opaque white picture so
// that the real one's soft edge does not count, lights exactly kPointSize pixels across its
// middle row and down its middle column, over black.
TEST_F(ParticleShadersGLTest, RenderPassDrawsTheSpriteAtItsSize) {
    const float time = 2.5f;
    load({{{0, 0, 0}, {0, 0, 0}, time, {0, 0, 0}}}, time);
    const unsigned char white[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, scene.particles->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    scene.projection = glm::mat4(1.0f);  // the origin lands on the centre (400, 300)
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(scene.program->id);
    scene.particles->render(*scene.program, scene.projection, glm::mat4(1.0f));

    std::vector<unsigned char> row(800 * 4), column(600 * 4);
    glReadPixels(0, 300, 800, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    glReadPixels(400, 0, 1, 600, GL_RGBA, GL_UNSIGNED_BYTE, column.data());
    const auto lit = [](const std::vector<unsigned char>& pixels) {
        int count = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            count += pixels[i] > 127 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(kPointSize, lit(row)) << "pixels lit across the middle row";
    EXPECT_EQ(kPointSize, lit(column)) << "pixels lit down the middle column";
}
