// The fly camera's commands, motion and look-at matrix. Called by the scene: advance() once per
// tick, viewMatrix() once per frame, handleKey() for every key press and repeat except F12.
#include "camera/FlyCamera.h"

#include <cmath>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>  // key codes only: the camera never touches the window

#include "camera/Degree.h"

namespace {

// 0.1f (0x3DCCCCCD): the speed step and the length of a nudge.
constexpr float kSpeedStep = 0.1f;

// Component by component, each product rounded to a float before the sum.
glm::vec3 rotated(float c, const glm::vec3& a, float s, const glm::vec3& b) {
    return glm::vec3(c * a.x + s * b.x, c * a.y + s * b.y, c * a.z + s * b.z);
}

glm::vec3 cross(const glm::vec3& a, const glm::vec3& b) {
    return glm::vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

FlyCamera::FlyCamera()
    : position(0.0f, 0.0f, 0.0f), back(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f),
      right(1.0f, 0.0f, 0.0f), speed(kSpeedStep), stepDegrees(1.0f),
      cosStep(std::cos(stepDegrees * kOneDegree)), sinStep(std::sin(stepDegrees * kOneDegree)) {
}

void FlyCamera::advance() {
    position = position - speed * back;
}

// The right-handed look-at matrix with eye = position, centre = position - back and up = up.
glm::mat4 FlyCamera::viewMatrix() const {
    const glm::vec3 centre = position - back;
    const glm::vec3 f = glm::normalize(centre - position);
    const glm::vec3 s = glm::normalize(glm::cross(f, up));
    const glm::vec3 u = glm::cross(s, f);  // not normalised: s and f are unit and orthogonal

    glm::mat4 m(1.0f);
    m[0][0] = s.x;
    m[1][0] = s.y;
    m[2][0] = s.z;
    m[0][1] = u.x;
    m[1][1] = u.y;
    m[2][1] = u.z;
    m[0][2] = -f.x;
    m[1][2] = -f.y;
    m[2][2] = -f.z;
    m[3][0] = -glm::dot(s, position);
    m[3][1] = -glm::dot(u, position);
    m[3][2] = glm::dot(f, position);
    return m;
}

void FlyCamera::handleKey(int key) {
    switch (key) {
    case GLFW_KEY_MINUS:
    case GLFW_KEY_LEFT_BRACKET:
    case GLFW_KEY_KP_SUBTRACT: speed = speed - kSpeedStep; break;
    case GLFW_KEY_RIGHT_BRACKET:
    case GLFW_KEY_KP_ADD: speed = speed + kSpeedStep; break;
    case GLFW_KEY_S: speed = 0.0f; break;
    case GLFW_KEY_Q: nudge(up, 1.0f); break;
    case GLFW_KEY_A: nudge(up, -1.0f); break;
    case GLFW_KEY_P: nudge(right, 1.0f); break;
    case GLFW_KEY_O: nudge(right, -1.0f); break;
    case GLFW_KEY_K: yaw(1.0f); break;
    case GLFW_KEY_L: yaw(-1.0f); break;
    case GLFW_KEY_UP: pitch(1.0f); break;
    case GLFW_KEY_DOWN: pitch(-1.0f); break;
    case GLFW_KEY_RIGHT: roll(1.0f); break;
    case GLFW_KEY_LEFT: roll(-1.0f); break;
    default: break;  // no command: nothing changes
    }
}

// Steps 0.1 along an axis whatever the speed was, and leaves the camera stopped.
void FlyCamera::nudge(const glm::vec3& axis, float sign) {
    speed = kSpeedStep;
    position = position + sign * (speed * axis);
    speed = 0.0f;
}

// About up: back turns towards +right (sign +1, K) or -right (L); right follows from the cross
// product with the back just turned.
void FlyCamera::yaw(float sign) {
    back = rotated(cosStep, back, sign * sinStep, right);
    right = cross(up, back);
}

// About right: back turns towards +up (UP) or -up (DOWN); up follows.
void FlyCamera::pitch(float sign) {
    back = rotated(cosStep, back, sign * sinStep, up);
    up = cross(back, right);
}

// About back: up turns towards +right (RIGHT) or -right (LEFT); right follows.
void FlyCamera::roll(float sign) {
    up = rotated(cosStep, up, sign * sinStep, right);
    right = cross(up, back);
}
