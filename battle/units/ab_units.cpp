/*
 * Converts between floats and the battle's 1/1024 fixed units with one rounding rule that
 * saturates instead of wrapping, and brings angles into range, both as float radians and as
 * integer units.
 */
#include "battle/units/ab_units.h"

#include <cmath>
#include <limits>

namespace ab {

int32_t roundHalfAway(float value)
{
    // Example: 2.5 becomes 3.0, truncated to 3, and -2.5 gives -3; 0.49999997 + 0.5 rounds to 1.0
    // in single precision, so it gives 1.
    const float shifted = value >= 0.0f ? value + 0.5f : value - 0.5f;
    // A NaN input is still NaN after the shift.
    if (std::isnan(shifted))
        return 0;
    // 2^31 is exact in single precision; the lower limit truncates to itself.
    if (shifted >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (shifted <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(shifted);
}

int32_t toFixed(float value)
{
    return roundHalfAway(value * 1024.0f);
}

std::array<int32_t, 2> toFixed2(float a, float b)
{
    return {toFixed(a), toFixed(b)};
}

Vec3i vec3ToFixed(const LVec3& value)
{
    return {toFixed(value.x), toFixed(value.y), toFixed(value.z)};
}

int32_t saturateToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float wrapRadians(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // Example: 7 becomes fmod(7, 2 pi), about 0.717; exactly 2 pi is kept, so the range is closed
    // at 2 pi.
    if (angle > TWO_PI_F)
        angle = std::fmod(angle, TWO_PI_F);
    if (angle < 0.0f) {
        // fmod keeps the sign, so -1 gives about 5.283; a sum that rounds above 2 pi falls back to
        // 0.
        angle = std::fmod(angle, TWO_PI_F) + TWO_PI_F;
        if (angle > TWO_PI_F)
            angle = 0.0f;
    }
    return angle;
}

int32_t wrapAngle(int32_t angle)
{
    // Subtracting while above a full turn stops in 1..6434; adding while
    // negative stops in 0..6433.
    if (angle > ANGLE_TURN)
        return (angle - 1) % ANGLE_TURN + 1;
    if (angle < 0) {
        // The remainder keeps the dividend's sign: -1 gives -1 + 6434 = 6433, and -6434 gives 0.
        const int32_t rest = angle % ANGLE_TURN;
        return rest == 0 ? 0 : rest + ANGLE_TURN;
    }
    return angle;
}

LQuat angleQuaternion(int32_t angle)
{
    // Half the angle in radians is angle / 1024 / 2, so angle / 2048.
    const float half = static_cast<float>(angle) / 2048.0f;
    return {0.0f, std::sin(half), 0.0f, std::cos(half)};
}

int32_t degreesToAngle(float degrees)
{
    // Example: 90 degrees gives about 1608.495 before rounding, so 1608.
    return roundHalfAway(degrees * DEGREES_TO_RADIANS * 1024.0f);
}

float angleToDegrees(int32_t angle)
{
    return static_cast<float>(angle) * ANGLE_TO_DEGREES;
}

} // namespace ab
