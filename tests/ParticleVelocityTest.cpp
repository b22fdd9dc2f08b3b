// The particles' initial velocities without a context: the generator behind them, the draws at
// the ends of its range, and every velocity of the fountain against the CPU reference.
#include <cmath>

#include <gtest/gtest.h>

#include "render/ParticleSystem.h"
#include "render/PortableRandom.h"
#include "tests/support/ParticleReference.h"

// The example generator of the C standard, never seeded: its first values are the standard's.
TEST(ParticleVelocityTest, GeneratorGivesTheStandardSequence) {
    PortableRandom random;
    EXPECT_EQ(16838, random());
    EXPECT_EQ(5758, random());
    EXPECT_EQ(10113, random());
}

TEST(ParticleVelocityTest, EdgeDrawsGiveTheConesLimits) {
    EXPECT_EQ(glm::vec3(0.0f, 1.25f, 0.0f), ParticleSystem::initialVelocity(0, 0, 0));
    // Draws of 32767: 30 degrees off the axis, azimuth a full turn (back on +x), speed 1.5.
    const glm::vec3 edge = ParticleSystem::initialVelocity(32767, 32767, 32767);
    EXPECT_NEAR(1.5f * std::sin(0.5235988f), edge.x, 1e-5f);
    EXPECT_NEAR(1.5f * std::cos(0.5235988f), edge.y, 1e-5f);
    EXPECT_NEAR(0.0f, edge.z, 1e-5f);
    EXPECT_NEAR(1.5f, glm::length(edge), 1e-5f);
}

// Bit for bit: each velocity is a defined sequence of float operations on three draws.
TEST(ParticleVelocityTest, EveryVelocityIsTheReferences) {
    const reference::Fountain expected = reference::Fountain::initial();
    PortableRandom random;
    for (int i = 0; i < reference::kParticleCount; ++i) {
        const int r1 = random();
        const int r2 = random();
        const int r3 = random();
        ASSERT_EQ(expected.velocities[i], ParticleSystem::initialVelocity(r1, r2, r3))
            << "particle " << i;
    }
}
