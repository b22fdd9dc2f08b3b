// Every product in the camera's turns and motion is rounded to a float on its own, on every CPU:
// compared bit for bit with a reference whose products pass through volatile floats, which no
// compiler can fuse into a multiply-add. The second run of the suite is built for x86-64-v3,
// where a fused a * b + c would round once instead of twice and this test would fail.
#include <cmath>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>  // key codes only
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "camera/FlyCamera.h"
#include "tests/support/Bits.h"
#include "tests/support/Constants.h"

namespace {

// a * b rounded to a float and stored: the sum or difference it goes into cannot absorb it.
float product(float a, float b) {
    volatile float p = a * b;
    return p;
}

glm::vec3 rotatedReference(float c, const glm::vec3& a, float s, const glm::vec3& b) {
    return {product(c, a.x) + product(s, b.x), product(c, a.y) + product(s, b.y),
            product(c, a.z) + product(s, b.z)};
}

glm::vec3 crossReference(const glm::vec3& a, const glm::vec3& b) {
    return {product(a.y, b.z) - product(a.z, b.y), product(a.z, b.x) - product(a.x, b.z),
            product(a.x, b.y) - product(a.y, b.x)};
}

// The camera's frame and position after each command, with every product rounded.
struct CameraReference {
    glm::vec3 position{0.0f, 0.0f, 0.0f};
    glm::vec3 back{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    float speed = 0.1f;
    float c = std::cos(reference::kOneDegree);
    float s = std::sin(reference::kOneDegree);

    void apply(int key) {
        switch (key) {
        case GLFW_KEY_K:
            back = rotatedReference(c, back, s, right);
            right = crossReference(up, back);
            break;
        case GLFW_KEY_UP:
            back = rotatedReference(c, back, s, up);
            up = crossReference(back, right);
            break;
        case GLFW_KEY_RIGHT:
            up = rotatedReference(c, up, s, right);
            right = crossReference(up, back);
            break;
        case GLFW_KEY_L:
            back = rotatedReference(c, back, -s, right);
            right = crossReference(up, back);
            break;
        }
    }

    void advance() {
        position = {position.x - product(speed, back.x), position.y - product(speed, back.y),
                    position.z - product(speed, back.z)};
    }
};

void expectSameBits(const glm::vec3& got, const glm::vec3& want, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bits(got[i]), bits(want[i]))
            << what << "[" << i << "] " << got[i] << " against " << want[i];
}

}  // namespace

// Turns about all three axes, each followed by a tick: after a few hundred commands any fused
// product has long shown in the last bits of the frame or the position.
TEST(RoundingTest, CameraTurnsAndMotionRoundEveryProduct) {
    const int pattern[] = {GLFW_KEY_K, GLFW_KEY_UP, GLFW_KEY_RIGHT, GLFW_KEY_K, GLFW_KEY_L};
    FlyCamera camera;
    CameraReference reference;
    for (int step = 0; step < 300; ++step) {
        const int key = pattern[step % 5];
        camera.handleKey(key);
        camera.advance();
        reference.apply(key);
        reference.advance();
        if (step % 50 == 49) {
            SCOPED_TRACE(step);
            expectSameBits(camera.back, reference.back, "back");
            expectSameBits(camera.up, reference.up, "up");
            expectSameBits(camera.right, reference.right, "right");
            expectSameBits(camera.position, reference.position, "position");
        }
    }
}
