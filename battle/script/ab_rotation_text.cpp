/*
 * Turns a script's rotation text into a quaternion: readRotationText splits the four numbers into
 * a RotationText, and rotationOfText normalises its axis and builds the quaternion from it.
 */
#include "battle/script/ab_rotation_text.h"

#include "battle/units/ab_text_number.h"
#include "battle/units/ab_units.h"

#include "base/kov/kovtoken.h"

#include <cmath>

namespace ab {

namespace {

constexpr float RADIANS_PER_DEGREE = 0.017453292f;

} // namespace

RotationText readRotationText(const char16_t* text)
{
    float values[4] = {};
    // A null text is read as an empty one.
    const char16_t* p = kovStrSkipSpace(text ? text : u"");
    for (float& value : values) {
        value = readTextNumber(p);
        p = kovStrSkipToValue(p);
    }
    return {{values[0], values[1], values[2]}, values[3]};
}

LQuat rotationOfText(const RotationText& rotation, AxisScaling scaling)
{
    const LVec3& axis = rotation.axis;
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float radians = rotation.degrees * RADIANS_PER_DEGREE;
    // The negated test also sends a NaN length to the identity, which a plain length <= 0 test
    // would let through.
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(radians))
        return IDENTITY_ROTATION;
    LVec3 unit{};
    // For example, axis (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    if (scaling == AxisScaling::divide)
        unit = {axis.x / length, axis.y / length, axis.z / length};
    else
        l3dVec3Normalize(axis, unit);
    LQuat out{};
    return l3dQuatRotationAxis(out, unit, wrapRadians(radians));
}

} // namespace ab
