// The fly camera without a context: its start, its motion per tick, every key command, and its
// look-at matrix against GLM's.
#include <cmath>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "camera/FlyCamera.h"
#include "tests/support/Bits.h"
#include "tests/support/Constants.h"

namespace {

// One degree's cosine and sine in float: sinf and cosf of the float nearest pi/180.
const float kCos1 = std::cos(1.0f * reference::kOneDegree);
const float kSin1 = std::sin(1.0f * reference::kOneDegree);

// Where Scene::init places the camera: 5 above and 30 behind the fountain's origin.
const glm::vec3 kStart = reference::kCameraStart;

// A camera as Scene::init leaves it.
FlyCamera placedCamera() {
    FlyCamera camera;
    camera.position = kStart;
    return camera;
}

void expectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 0.0f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}  // namespace

TEST(CameraTest, ConstructorSetsTheFrameSpeedAndStep) {
    const FlyCamera camera;
    expectVec({0, 0, 0}, camera.position);
    expectVec({0, 0, 1}, camera.back);
    expectVec({0, 1, 0}, camera.up);
    expectVec({1, 0, 0}, camera.right);
    EXPECT_EQ(0x3DCCCCCDu, bits(camera.speed));  // 0.1f
    EXPECT_EQ(1.0f, camera.stepDegrees);
    EXPECT_EQ(bits(kCos1), bits(camera.cosStep));
    EXPECT_EQ(bits(kSin1), bits(camera.sinStep));
}

TEST(CameraTest, AdvanceMovesBySpeedAgainstBack) {
    FlyCamera camera = placedCamera();
    camera.advance();
    const glm::vec3 oneTickOn = kStart - glm::vec3(0.0f, 0.0f, 0.1f);  // (0, 5, 29.9)
    EXPECT_EQ(oneTickOn, camera.position);

    camera.speed = 0.0f;
    camera.advance();
    EXPECT_EQ(oneTickOn, camera.position);

    // Minus twice from the start: drifting backwards, along +back.
    FlyCamera reversing = placedCamera();
    reversing.handleKey(GLFW_KEY_MINUS);
    reversing.handleKey(GLFW_KEY_MINUS);
    EXPECT_EQ(0.1f - 0.1f - 0.1f, reversing.speed);
    reversing.advance();
    EXPECT_FLOAT_EQ(kStart.z + 0.1f, reversing.position.z);
}

// One row per key: what the command leaves from the start, computed by hand from the frame
// (right, up, back) = (x, y, z).
TEST(CameraTest, KeyCommandsFromTheStart) {
    const float c = kCos1;
    const float s = kSin1;
    struct KeyCase {
        const char* name;
        int key;
        float speed;
        glm::vec3 position, back, up, right;
    };
    const KeyCase cases[] = {
        {"minus slows", GLFW_KEY_MINUS, 0.1f - 0.1f, kStart, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"left bracket slows",
         GLFW_KEY_LEFT_BRACKET,
         0.0f,
         kStart,
         {0, 0, 1},
         {0, 1, 0},
         {1, 0, 0}},
        {"keypad minus slows",
         GLFW_KEY_KP_SUBTRACT,
         0.0f,
         kStart,
         {0, 0, 1},
         {0, 1, 0},
         {1, 0, 0}},
        {"right bracket quickens",
         GLFW_KEY_RIGHT_BRACKET,
         0.1f + 0.1f,
         kStart,
         {0, 0, 1},
         {0, 1, 0},
         {1, 0, 0}},
        {"keypad plus quickens",
         GLFW_KEY_KP_ADD,
         0.2f,
         kStart,
         {0, 0, 1},
         {0, 1, 0},
         {1, 0, 0}},
        {"S stops", GLFW_KEY_S, 0.0f, kStart, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"Q steps up", GLFW_KEY_Q, 0.0f, kStart + glm::vec3(0, 0.1f, 0), {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"A steps down", GLFW_KEY_A, 0.0f, kStart - glm::vec3(0, 0.1f, 0), {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"P steps right", GLFW_KEY_P, 0.0f, kStart + glm::vec3(0.1f, 0, 0), {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"O steps left", GLFW_KEY_O, 0.0f, kStart - glm::vec3(0.1f, 0, 0), {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"K yaws left", GLFW_KEY_K, 0.1f, kStart, {s, 0, c}, {0, 1, 0}, {c, 0, -s}},
        {"L yaws right", GLFW_KEY_L, 0.1f, kStart, {-s, 0, c}, {0, 1, 0}, {c, 0, s}},
        {"Up pitches down", GLFW_KEY_UP, 0.1f, kStart, {0, s, c}, {0, c, -s}, {1, 0, 0}},
        {"Down pitches up", GLFW_KEY_DOWN, 0.1f, kStart, {0, -s, c}, {0, c, s}, {1, 0, 0}},
        {"Right rolls right", GLFW_KEY_RIGHT, 0.1f, kStart, {0, 0, 1}, {s, c, 0}, {c, -s, 0}},
        {"Left rolls left", GLFW_KEY_LEFT, 0.1f, kStart, {0, 0, 1}, {-s, c, 0}, {c, s, 0}},
        {"W has no command", GLFW_KEY_W, 0.1f, kStart, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"space has no command", GLFW_KEY_SPACE, 0.1f, kStart, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"unknown key", GLFW_KEY_UNKNOWN, 0.1f, kStart, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"F12 is not the camera's",
         GLFW_KEY_F12,
         0.1f,
         kStart,
         {0, 0, 1},
         {0, 1, 0},
         {1, 0, 0}},
    };
    for (const KeyCase& k : cases) {
        SCOPED_TRACE(k.name);
        FlyCamera camera = placedCamera();
        camera.handleKey(k.key);
        EXPECT_EQ(k.speed, camera.speed);
        // Bit-exact: each value is a product of c or s with 0 or 1, or one float sum.
        EXPECT_EQ(k.position, camera.position);
        EXPECT_EQ(k.back, camera.back);
        EXPECT_EQ(k.up, camera.up);
        EXPECT_EQ(k.right, camera.right);
    }
}

TEST(CameraTest, NudgesMoveByTheStepWhateverTheSpeed) {
    FlyCamera camera = placedCamera();
    camera.speed = 7.0f;
    camera.handleKey(GLFW_KEY_Q);
    const glm::vec3 stepped = kStart + glm::vec3(0.0f, 0.1f, 0.0f);  // (0, 5.1, 30)
    EXPECT_EQ(stepped, camera.position);
    EXPECT_EQ(0.0f, camera.speed);
    camera.advance();  // stopped: no drift after a nudge
    EXPECT_EQ(stepped, camera.position);
}

TEST(CameraTest, SpeedHasNoBounds) {
    FlyCamera camera;
    for (int i = 0; i < 1000; ++i)
        camera.handleKey(GLFW_KEY_RIGHT_BRACKET);
    EXPECT_GT(camera.speed, 99.0f);
    for (int i = 0; i < 3000; ++i)
        camera.handleKey(GLFW_KEY_MINUS);
    EXPECT_LT(camera.speed, -199.0f);
}

// A quarter turn of yaw: the camera looks along -x. The axes are never re-normalised, so a few
// millionths of rounding drift are expected and allowed.
TEST(CameraTest, NinetyYawStepsLookAlongMinusX) {
    FlyCamera camera = placedCamera();
    for (int i = 0; i < 90; ++i)
        camera.handleKey(GLFW_KEY_K);
    expectVec({1, 0, 0}, camera.back, 1e-5f);
    expectVec({0, 0, -1}, camera.right, 1e-5f);
    expectVec({0, 1, 0}, camera.up, 0.0f);  // yaw never touches up
}

// A full turn of each rotation keeps the frame orthonormal within rounding.
TEST(CameraTest, FrameStaysOrthonormalOverFullTurns) {
    const int keys[] = {GLFW_KEY_K,    GLFW_KEY_L,     GLFW_KEY_UP,
                        GLFW_KEY_DOWN, GLFW_KEY_RIGHT, GLFW_KEY_LEFT};
    for (int key : keys) {
        SCOPED_TRACE(key);
        FlyCamera camera;
        for (int i = 0; i < 360; ++i)
            camera.handleKey(key);
        EXPECT_NEAR(1.0f, glm::length(camera.back), 1e-5f);
        EXPECT_NEAR(1.0f, glm::length(camera.up), 1e-5f);
        EXPECT_NEAR(1.0f, glm::length(camera.right), 1e-5f);
        EXPECT_NEAR(0.0f, glm::dot(camera.back, camera.up), 1e-5f);
        EXPECT_NEAR(0.0f, glm::dot(camera.back, camera.right), 1e-5f);
        EXPECT_NEAR(0.0f, glm::dot(camera.up, camera.right), 1e-5f);
        // A full turn comes back to the start.
        expectVec({0, 0, 1}, camera.back, 1e-4f);
        expectVec({0, 1, 0}, camera.up, 1e-4f);
    }
}

TEST(CameraTest, ViewMatrixAtTheStartIsATranslation) {
    const glm::mat4 view = placedCamera().viewMatrix();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(c == r ? 1.0f : 0.0f, view[c][r]) << "column " << c << " row " << r;
    EXPECT_EQ(-kStart.x, view[3][0]);  // (0, -5, -30)
    EXPECT_EQ(-kStart.y, view[3][1]);
    EXPECT_EQ(-kStart.z, view[3][2]);
    EXPECT_EQ(1.0f, view[3][3]);
}

// After arbitrary commands the matrix is exactly GLM's right-handed look-at.
TEST(CameraTest, ViewMatrixIsGlmLookAt) {
    FlyCamera camera = placedCamera();
    const int keys[] = {GLFW_KEY_K, GLFW_KEY_UP, GLFW_KEY_RIGHT, GLFW_KEY_UP, GLFW_KEY_P};
    for (int key : keys) {
        camera.handleKey(key);
        camera.advance();
        const glm::mat4 expected =
            glm::lookAtRH(camera.position, camera.position - camera.back, camera.up);
        EXPECT_EQ(expected, camera.viewMatrix()) << "after key " << key;
    }
}
