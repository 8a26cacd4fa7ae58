/*
 * Float vector and quaternion helpers for bullet motion, plus conversions between fixed-point
 * units and floats. The degenerate cases (tiny or non-finite lengths, NaN cosines, zero axes) give
 * back an unchanged vector, a zero angle or the identity rotation instead of NaN.
 */
#include "battle/bullet/ab_bullet_math.h"

#include <algorithm>
#include <cmath>

namespace ab {

namespace {

// Compared against the length itself, not its square; a length at or below this counts as having
// no direction.
constexpr float SHORTEST_DIRECTION = 1e-12f;

} // namespace

float lengthOf(const LVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

bool normalizeSafe(const LVec3& v, LVec3& out)
{
    const float length = lengthOf(v);
    // The negated comparison also rejects a NaN length, which compares false, and isfinite rejects
    // an infinite one. E.g. v = (3, 4, 0) has length 5 and gives (0.6, 0.8, 0).
    if (!(length > SHORTEST_DIRECTION) || !std::isfinite(length)) {
        out = v;
        return false;
    }
    out = {v.x / length, v.y / length, v.z / length};
    return true;
}

float dot(const LVec3& a, const LVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

LVec3 cross(const LVec3& a, const LVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float angleBetween(const LVec3& a, const LVec3& b)
{
    const float cosine = dot(a, b);
    // A NaN cosine gives angle 0 instead of passing NaN to acos.
    if (std::isnan(cosine))
        return 0.0f;
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

LQuat axisRotation(const LVec3& axis, float angle)
{
    LVec3 unit;
    if (!normalizeSafe(axis, unit) || !std::isfinite(angle))
        return IDENTITY_ROTATION;
    LQuat out;
    l3dQuatRotationAxis(out, unit, angle);
    return out;
}

LQuat compose(const LQuat& a, const LQuat& b)
{
    LQuat out;
    l3dQuatMultiply(out, a, b);
    return out;
}

LVec3 rotate(const LVec3& v, const LQuat& q)
{
    LMat m;
    l3dMatRotationQuat(m, q);
    // Row vector times matrix: component j is the sum of v_i * m[i][j].
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

LVec3 toFloat(const Vec3i& v)
{
    return {fixedToFloat(v.x), fixedToFloat(v.y), fixedToFloat(v.z)};
}

Vec3i roundToUnits(const LVec3& v)
{
    return {roundHalfAway(v.x), roundHalfAway(v.y), roundHalfAway(v.z)};
}

Vec3i addUnits(const Vec3i& a, const Vec3i& b)
{
    // Sums are taken in 64 bits and saturated, so INT32_MAX + 1 stays INT32_MAX instead of
    // wrapping.
    return {saturateToInt32(int64_t{a.x} + b.x), saturateToInt32(int64_t{a.y} + b.y),
            saturateToInt32(int64_t{a.z} + b.z)};
}

} // namespace ab
