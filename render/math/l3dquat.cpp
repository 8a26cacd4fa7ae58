// Quaternion products and rotations about an axis.
#include <cmath>

#include "render/math/l3dmath.h"

void l3dQuatMultiply(LQuat& out, const LQuat& a, const LQuat& b)
{
    // Vector part a.w*b.v + b.w*a.v + a.v × b.v, scalar part a.w*b.w - a.v · b.v. The result is
    // built in a local so out may alias a or b.
    const LQuat product{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    out = product;
}

LQuat& l3dQuatRotationAxis(LQuat& out, const LVec3& axis, float angle)
{
    // Half the angle goes into sin and cos. Example: angle π about (0, 0, 1) gives (0, 0, 1, about
    // 0).
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    out = LQuat{axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    return out;
}
