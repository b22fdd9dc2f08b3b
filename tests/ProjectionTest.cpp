// The scene's projection without a context: Scene::projectionFor against the frustum written out
// (ExpectedProjection.h) and against GLM's, with the bit patterns of the entries that do not
// depend on the size.
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/Scene.h"
#include "tests/support/Bits.h"
#include "tests/support/ExpectedProjection.h"

TEST(ProjectionTest, IsTheFrustumForEverySize) {
    struct SizeCase {
        const char* name;
        int width, height;
    };
    const SizeCase cases[] = {
        {"800 x 600", 800, 600},   {"1920 x 1080", 1920, 1080}, {"640 x 1, very wide", 640, 1},
        {"1 x 1", 1, 1},           {"a tall 300 x 2000", 300, 2000},
        {"4096 x 4096", 4096, 4096},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::mat4 m = Scene::projectionFor(c.width, c.height);
        EXPECT_EQ(expectedProjection(c.width, c.height), m);
        // GLM's frustum from the same top and right: the same matrix to the bit.
        const float t = frustumTop();
        const float r = (static_cast<float>(c.width) / static_cast<float>(c.height)) * t;
        EXPECT_EQ(glm::frustum(-r, r, -t, t, 0.2f, 400.0f), m);
        EXPECT_EQ(0xBF8020C9u, bits(m[2][2]));  // -1.0010005
        EXPECT_EQ(0xBECCE707u, bits(m[3][2]));  // -0.4002001
        EXPECT_EQ(-1.0f, m[2][3]);
    }
}

// The field of view is 30 degrees vertically whatever the size: a point 15 degrees above the
// view axis lands on the top edge of clip space, and the aspect is the size's.
TEST(ProjectionTest, FieldOfViewIsThirtyDegreesUpright) {
    const glm::mat4 m = Scene::projectionFor(800, 600);
    const float tan15 = static_cast<float>(std::tan(0.2617993877991494));
    const glm::vec4 topEdge = m * glm::vec4(0.0f, tan15 * 10.0f, -10.0f, 1.0f);
    EXPECT_NEAR(1.0f, topEdge.y / topEdge.w, 1e-5f);
    const glm::vec4 rightEdge = m * glm::vec4(tan15 * 10.0f * 800.0f / 600.0f, 0.0f, -10.0f, 1.0f);
    EXPECT_NEAR(1.0f, rightEdge.x / rightEdge.w, 1e-5f);
    const glm::vec4 near = m * glm::vec4(0.0f, 0.0f, -0.2f, 1.0f);
    const glm::vec4 far = m * glm::vec4(0.0f, 0.0f, -400.0f, 1.0f);
    EXPECT_NEAR(-1.0f, near.z / near.w, 1e-5f);
    EXPECT_NEAR(1.0f, far.z / far.w, 1e-4f);
}
