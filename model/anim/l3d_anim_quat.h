#pragma once

#include "render/math/l3dmath.h"

#include <cstdint>

// Quaternion and spline helpers of keyed animation. Quaternions are (x, y,
// z, w), products are Hamilton products; none of these allocates.

// The four cubic coefficients (t^3, t^2, t, 1) of one component of a segment
// from p0 to p1. a, b and g are the frame lengths of the previous, this and
// the next segment; a zero a starts with the chord as tangent, a zero g ends
// with tangent 0.
void l3dHermiteCoef(std::uint32_t a, std::uint32_t b, float out[4], float pPrev, float p0, float p1, float p2,
                    std::uint32_t g);

// exp of the pure quaternion (v, 0).
void l3dQuatExp(const LVec3& v, LQuat& out);

// The squad control quaternion of centre q between its neighbours.
void l3dQuatSquadControl(const LQuat& next, const LQuat& prev, LQuat& out, const LQuat& q);

// Shortest-arc spherical interpolation: q1 is negated when the two lie more
// than half a turn apart. Near-equal quaternions blend linearly and are
// normalised.
void l3dQuatSlerp(const LQuat& q0, const LQuat& q1, LQuat& out, float t);

// Spherical interpolation that keeps the sign of q1; near-equal and
// near-opposite quaternions blend linearly and are normalised.
void l3dQuatSlerpNoInvert(const LQuat& q0, const LQuat& q1, LQuat& out, float t);

// Spherical quadrangle interpolation from q0 to q1 with controls a0 and a1.
void l3dQuatSquad(const LQuat& q0, const LQuat& q1, LQuat& out, const LQuat& a0, const LQuat& a1, float t);
