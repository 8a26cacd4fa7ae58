#pragma once

#include "render/math/l3dmath.h"

#include <cstdint>
#include <cstring>

// Small helpers of the effect step. Counters and sums of the scripts' 32-bit
// numbers wrap, as the stored numbers may be anything.

inline LMat l3dEffectIdentity()
{
    return LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Four floats in one register, for the draw's matrix products below.
using L3DEffectFloat4 = float __attribute__((vector_size(16)));

inline L3DEffectFloat4 l3dEffectRow(const float (&row)[4])
{
    L3DEffectFloat4 r;
    std::memcpy(&r, row, sizeof r);
    return r;
}

// A matrix as its four rows in registers. Matrices made on the spot and
// multiplied at once stay in registers this way: written to memory a float
// at a time and read back a row at a time they would wait for the stores.
struct L3DEffectRows {
    L3DEffectFloat4 row[4];
};

inline L3DEffectRows l3dEffectRowsOf(const LMat& m)
{
    return L3DEffectRows{{l3dEffectRow(m.m[0]), l3dEffectRow(m.m[1]), l3dEffectRow(m.m[2]), l3dEffectRow(m.m[3])}};
}

inline LMat l3dEffectMatOf(const L3DEffectRows& r)
{
    LMat m;
    for (int i = 0; i < 4; ++i)
        std::memcpy(m.m[i], &r.row[i], sizeof r.row[i]);
    return m;
}

// a * b, rounded exactly as l3dMatMultiply rounds it: each output row sums
// the same four products in the same order, four columns at a time.
inline L3DEffectRows l3dEffectMultiplyRows(const L3DEffectRows& a, const L3DEffectRows& b)
{
    L3DEffectRows product;
    for (int i = 0; i < 4; ++i) {
        const L3DEffectFloat4 row = a.row[i];
        product.row[i] = row[0] * b.row[0] + row[1] * b.row[1] + row[2] * b.row[2] + row[3] * b.row[3];
    }
    return product;
}

inline LMat l3dEffectMultiply(const LMat& a, const LMat& b)
{
    return l3dEffectMatOf(l3dEffectMultiplyRows(l3dEffectRowsOf(a), l3dEffectRowsOf(b)));
}

inline L3DEffectRows l3dEffectTranslationRows(const LVec3& t)
{
    return L3DEffectRows{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {t.x, t.y, t.z, 1}}};
}

inline L3DEffectRows l3dEffectScalingRows(const LVec3& s)
{
    return L3DEffectRows{{{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {0, 0, 0, 1}}};
}

inline LMat l3dEffectTranslation(const LVec3& t)
{
    return l3dEffectMatOf(l3dEffectTranslationRows(t));
}

inline LMat l3dEffectScaling(const LVec3& s)
{
    return l3dEffectMatOf(l3dEffectScalingRows(s));
}

// a (x) b, rounded exactly as l3dQuatMultiply rounds it; inline, as the
// effect step turns every spinning part with it each frame.
inline LQuat l3dEffectQuatMultiply(const LQuat& a, const LQuat& b)
{
    return LQuat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                 a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The rotation of q, rounded exactly as l3dMatRotationQuat rounds it.
inline L3DEffectRows l3dEffectRotationRows(const LQuat& q)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    return L3DEffectRows{{{1.0f - q.y * y2 - q.z * z2, q.x * y2 + q.w * z2, q.x * z2 - q.w * y2, 0.0f},
                          {q.x * y2 - q.w * z2, 1.0f - q.x * x2 - q.z * z2, q.y * z2 + q.w * x2, 0.0f},
                          {q.x * z2 + q.w * y2, q.y * z2 - q.w * x2, 1.0f - q.x * x2 - q.y * y2, 0.0f},
                          {0.0f, 0.0f, 0.0f, 1.0f}}};
}

inline LMat l3dEffectRotation(const LQuat& q)
{
    return l3dEffectMatOf(l3dEffectRotationRows(q));
}

// The point v through m, divided by w, rounded exactly as
// l3dVec3TransformCoord rounds it.
inline LVec3 l3dEffectTransformCoord(const LVec3& v, const LMat& m)
{
    const L3DEffectFloat4 t = v.x * l3dEffectRow(m.m[0]) + v.y * l3dEffectRow(m.m[1]) + v.z * l3dEffectRow(m.m[2]) +
                              l3dEffectRow(m.m[3]);
    const float r = 1.0f / t[3];
    return LVec3{t[0] * r, t[1] * r, t[2] * r};
}

// Where m takes the origin: its last row divided by w, which is what
// l3dEffectTransformCoord gives for the origin of any finite m.
inline LVec3 l3dEffectOrigin(const LMat& m)
{
    const float r = 1.0f / m.m[3][3];
    return LVec3{m.m[3][0] * r, m.m[3][1] * r, m.m[3][2] * r};
}

// Where world * view takes the origin, from the product's last row alone.
inline LVec3 l3dEffectViewOrigin(const LMat& world, const LMat& view)
{
    const L3DEffectFloat4 t = world.m[3][0] * l3dEffectRow(view.m[0]) + world.m[3][1] * l3dEffectRow(view.m[1]) +
                              world.m[3][2] * l3dEffectRow(view.m[2]) + world.m[3][3] * l3dEffectRow(view.m[3]);
    const float r = 1.0f / t[3];
    return LVec3{t[0] * r, t[1] * r, t[2] * r};
}

inline std::int32_t l3dEffectWrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// One frame of an interval channel: true when its timer expires (and is set
// to the interval again).
inline bool l3dEffectIntervalStep(std::int32_t& timer, std::int32_t interval)
{
    timer = l3dEffectWrapAdd(timer, -1);
    if (timer > 0)
        return false;
    timer = interval;
    return true;
}
