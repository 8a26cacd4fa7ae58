#pragma once

#include "battle/units/ab_units.h"

#include "render/math/l3dmath.h"

// Vector and rotation helpers of the bullets. None of them gives NaN for
// degenerate input: a zero axis or direction stands for no rotation.
namespace ab {

float lengthOf(const LVec3& v);
// The unit vector along v; false (and v unchanged in `out`) for a vector
// too short to have a direction.
bool normalizeSafe(const LVec3& v, LVec3& out);
float dot(const LVec3& a, const LVec3& b);
LVec3 cross(const LVec3& a, const LVec3& b);

// The angle between two unit vectors in radians; the cosine is clamped so
// that rounding never leaves acos's domain.
float angleBetween(const LVec3& a, const LVec3& b);

// The rotation by `angle` about `axis` (normalised here); the identity for
// a zero axis.
LQuat axisRotation(const LVec3& axis, float angle);
// a x b: b turns first, in the frame that a then turns.
LQuat compose(const LQuat& a, const LQuat& b);
// v turned by q, as actors turn their velocity (v times the matrix of q).
LVec3 rotate(const LVec3& v, const LQuat& q);
LVec3 toFloat(const Vec3i& v);
// Units rounded half away from zero, per component.
Vec3i roundToUnits(const LVec3& v);
Vec3i addUnits(const Vec3i& a, const Vec3i& b);

} // namespace ab
