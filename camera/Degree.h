// One degree in radians, the step of the camera's turns and the unit of the fountain's cone.
// Pure math: no GL.
#pragma once

// 0.017453292f (0x3C8EFA35), the float nearest pi/180.
constexpr float kOneDegree = 0.017453292f;
