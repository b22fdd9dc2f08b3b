// The fly camera: an eye and its own right/up/back frame, turned in one-degree steps by key
// commands and moved along its view once per simulation tick. The scene owns it and calls it.
// Pure math: no GL, no window.
#pragma once

#include <glm/glm.hpp>

class FlyCamera {
  public:
    glm::vec3 position;  // eye, in world units
    glm::vec3 back;      // unit axis opposite to the viewing direction
    glm::vec3 up;        // unit up axis
    glm::vec3 right;     // unit right axis; (right, up, back) is right-handed
    float speed;         // distance moved along -back per tick; no bounds, may be negative
    float stepDegrees;   // rotation step; only the constructor reads it
    float cosStep;       // cosf of the step, computed once so a turn costs no trig call
    float sinStep;       // sinf of the step

    FlyCamera();

    void advance();
    glm::mat4 viewMatrix() const;
    void handleKey(int key);

  private:
    void nudge(const glm::vec3& axis, float sign);
    void yaw(float sign);
    void pitch(float sign);
    void roll(float sign);
};
