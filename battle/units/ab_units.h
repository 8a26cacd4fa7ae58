#pragma once

#include "render/math/l3dmath.h"

#include <array>
#include <cstdint>

// The battle keeps positions, moves, boxes, radii and heights as integers in
// 1/1024 world units, and angles about the vertical axis as integers in 1/1024
// radians. Everything that crosses from floats into these units rounds the
// same way, so that two runs of a battle agree to the unit.
namespace ab {

struct Vec3i {
    int32_t x;
    int32_t y;
    int32_t z;

    friend bool operator==(const Vec3i&, const Vec3i&) = default;
};

// One turn in angle units: 6434, one more than 2 pi x 1024 rounds down to.
inline constexpr int32_t ANGLE_TURN = 6434;
inline constexpr float UNIT_TO_FLOAT = 0.0009765625f;
inline constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// 180 / pi / 1024: stored angles as degrees.
inline constexpr float ANGLE_TO_DEGREES = 0.05595291f;

// Half away from zero (0.5 is added to or taken from the value in single
// precision, then the sum is truncated). The result saturates: NaN gives 0,
// sums beyond the i32 range give its limits.
int32_t roundHalfAway(float value);
// The value x 1024, rounded as above.
int32_t toFixed(float value);
std::array<int32_t, 2> toFixed2(float a, float b);
Vec3i vec3ToFixed(const LVec3& value);
inline float fixedToFloat(int32_t value)
{
    return static_cast<float>(value) * UNIT_TO_FLOAT;
}

// A 64-bit intermediate brought back into the i32 range.
int32_t saturateToInt32(int64_t value);

// Into 0..6434 inclusive, as repeatedly taking 6434 away while the angle is
// above 6434, or adding it while the angle is below 0, would bring it.
int32_t wrapAngle(int32_t angle);

inline constexpr float TWO_PI_F = 6.2831855f;
inline constexpr LQuat IDENTITY_ROTATION{0.0f, 0.0f, 0.0f, 1.0f};
// Radians brought into [0, 2 pi], however large the value; 0 for a value
// that is not finite.
float wrapRadians(float angle);
// The rotation about the vertical axis: (0, sin(a / 2048), 0, cos(a / 2048));
// angle 0 faces +z and positive angles turn +z toward +x.
LQuat angleQuaternion(int32_t angle);
// Script degrees to angle units, rounded half away from zero, not wrapped.
int32_t degreesToAngle(float degrees);
float angleToDegrees(int32_t angle);

} // namespace ab
