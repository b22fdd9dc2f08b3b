// The projection a framebuffer of width x height pixels must give, written out entry by entry as
// the OpenGL frustum with a fixed 30 degree vertical field of view, near 0.2 and far 400, in the
// defined float arithmetic. The tests hold the scene's projection against it rather than against
// the scene's own formula; ProjectionTest checks it against GLM as well.
#pragma once

#include <cmath>

#include <glm/glm.hpp>

// The frustum's top at the near plane: near times the tangent of 15 degrees, in double with the
// product first, then rounded once to a float.
inline float frustumTop() {
    const double a = 0.2617993877991494;
    return static_cast<float>((0.2 * std::sin(a)) / std::cos(a));
}

inline glm::mat4 expectedProjection(int width, int height) {
    const float top = frustumTop();
    const float right = (static_cast<float>(width) / static_cast<float>(height)) * top;
    glm::mat4 m(0.0f);
    m[0][0] = 0.4f / (right + right);  // 2 near / (right - left)
    m[1][1] = 0.4f / (top + top);      // 2 near / (top - bottom)
    m[2][2] = -(400.0f + 0.2f) / (400.0f - 0.2f);
    m[2][3] = -1.0f;
    m[3][2] = -(2.0f * 400.0f * 0.2f) / (400.0f - 0.2f);
    return m;
}
