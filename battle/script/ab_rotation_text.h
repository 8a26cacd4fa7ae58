#pragma once

#include "render/math/l3dmath.h"

namespace ab {

// A rotation as scripts write it: four numbers separated by blanks, the
// axis x, y, z and the angle in degrees.
struct RotationText {
    LVec3 axis{};
    float degrees = 0.0f;
};

// Reads the four numbers after leading blanks; each is read as far as it
// looks like a number (sign, digits, decimal point, exponent), a missing one
// is 0, and the reader moves on past the next blank-separated item. Never
// reads past the end of the line or of the text.
RotationText readRotationText(const char16_t* text);

// How the axis becomes a unit vector: divided by its length, or multiplied
// by the reciprocal of its length.
enum class AxisScaling {
    divide,
    reciprocal,
};

// The quaternion of the normalised axis and the angle brought into
// [0, 2 pi]. A zero or non-finite axis or angle gives the identity.
LQuat rotationOfText(const RotationText& rotation, AxisScaling scaling);

} // namespace ab
