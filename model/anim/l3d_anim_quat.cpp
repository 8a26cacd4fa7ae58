/*
 * Quaternion interpolation and Hermite coefficients for keyed animation. l3dQuatSquadControl
 * builds a squad control from the logs of the rotations to both neighbours, and l3dQuatSquad
 * blends two spherical interpolations with weight 2t(1 - t).
 */
#include "model/anim/l3d_anim_quat.h"

#include <algorithm>
#include <cmath>

namespace {

// Above this cosine, sin(theta) in Spherical nears zero, so callers blend linearly instead.
constexpr float kLinearAbove = 0.999f;

float Dot(const LQuat& a, const LQuat& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// A cosine that rounding pushed past +-1 still names an angle.
float SafeAcos(float c)
{
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

LQuat Conjugate(const LQuat& q)
{
    return LQuat{-q.x, -q.y, -q.z, q.w};
}

// Gives zero where sin of the angle is not positive, at angle 0 or pi.
LVec3 Log(const LQuat& q)
{
    const float theta = SafeAcos(q.w);
    const float s = std::sin(theta);
    if (!(s > 0.0f))
        return LVec3{0.0f, 0.0f, 0.0f};
    const float k = theta / s;
    return LVec3{q.x * k, q.y * k, q.z * k};
}

// The normalised linear blend. Two opposite quaternions meeting half way
// have no direction: the start quaternion stands for it.
void LinearBlend(const LQuat& q0, const LQuat& q1, LQuat& out, float t)
{
    const LQuat blend{q0.x + (q1.x - q0.x) * t, q0.y + (q1.y - q0.y) * t, q0.z + (q1.z - q0.z) * t,
                      q0.w + (q1.w - q0.w) * t};
    const float length = std::sqrt(Dot(blend, blend));
    if (!(length > 0.0f)) {
        out = q0;
        return;
    }
    out = LQuat{blend.x / length, blend.y / length, blend.z / length, blend.w / length};
}

// k divides by sin(theta), so dot must stay away from +-1 as the callers check.
void Spherical(const LQuat& q0, const LQuat& q1, float dot, LQuat& out, float t)
{
    const float theta = SafeAcos(dot);
    const float k = 1.0f / std::sin(theta);
    const float k0 = std::sin((1.0f - t) * theta) * k;
    const float k1 = std::sin(t * theta) * k;
    out = LQuat{q0.x * k0 + q1.x * k1, q0.y * k0 + q1.y * k1, q0.z * k0 + q1.z * k1, q0.w * k0 + q1.w * k1};
}

} // namespace

void l3dHermiteCoef(std::uint32_t a, std::uint32_t b, float out[4], float pPrev, float p0, float p1, float p2,
                    std::uint32_t g)
{
    const float fa = static_cast<float>(a);
    const float fb = static_cast<float>(b);
    const float fg = static_cast<float>(g);
    const float m0 = a == 0 ? p1 - p0 : ((p0 - pPrev) * fb + (p1 - p0) * fa) / (fa + fb);
    const float m1 = g == 0 ? 0.0f : ((p2 - p1) * fb + (p1 - p0) * fg) / (fb + fg);
    out[0] = 2.0f * p0 - 2.0f * p1 + m0 + m1;
    out[1] = 3.0f * p1 - 3.0f * p0 - 2.0f * m0 - m1;
    out[2] = m0;
    out[3] = p0;
}

void l3dQuatExp(const LVec3& v, LQuat& out)
{
    const float d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // sin(d)/d counts as 0 at d = 0, giving the identity.
    const float k = d > 0.0f ? std::sin(d) / d : 0.0f;
    out = LQuat{v.x * k, v.y * k, v.z * k, std::cos(d)};
}

void l3dQuatSquadControl(const LQuat& next, const LQuat& prev, LQuat& out, const LQuat& q)
{
    // The conjugate serves as inverse for unit quaternions.
    const LQuat inverse = Conjugate(q);
    LQuat toNext;
    LQuat toPrev;
    l3dQuatMultiply(toNext, inverse, next);
    l3dQuatMultiply(toPrev, inverse, prev);
    const LVec3 un = Log(toNext);
    const LVec3 up = Log(toPrev);
    // The control is q * exp(-(log(q^-1 next) + log(q^-1 prev)) / 4).
    const LVec3 v{(un.x + up.x) * -0.25f, (un.y + up.y) * -0.25f, (un.z + up.z) * -0.25f};
    LQuat e;
    l3dQuatExp(v, e);
    l3dQuatMultiply(out, q, e);
}

void l3dQuatSlerp(const LQuat& q0, const LQuat& q1, LQuat& out, float t)
{
    float dot = Dot(q0, q1);
    LQuat end = q1;
    // -q1 is the same rotation, and its arc is the shorter one.
    if (dot < 0.0f) {
        end = LQuat{-q1.x, -q1.y, -q1.z, -q1.w};
        dot = -dot;
    }
    if (dot < kLinearAbove)
        Spherical(q0, end, dot, out, t);
    else
        LinearBlend(q0, end, out, t);
}

void l3dQuatSlerpNoInvert(const LQuat& q0, const LQuat& q1, LQuat& out, float t)
{
    const float dot = Dot(q0, q1);
    // Without the flip the dot can also near -1, where sin(theta) nears zero too.
    if (dot > -kLinearAbove && dot < kLinearAbove)
        Spherical(q0, q1, dot, out, t);
    else
        LinearBlend(q0, q1, out, t);
}

void l3dQuatSquad(const LQuat& q0, const LQuat& q1, LQuat& out, const LQuat& a0, const LQuat& a1, float t)
{
    LQuat outer;
    LQuat inner;
    l3dQuatSlerpNoInvert(q0, q1, outer, t);
    l3dQuatSlerpNoInvert(a0, a1, inner, t);
    // The weight is 0 at both ends, so the result starts at q0 and ends at q1.
    l3dQuatSlerpNoInvert(outer, inner, out, (1.0f - t) * (t * 2.0f));
}
