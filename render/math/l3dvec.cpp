// Vector normalising and transforms by a matrix.
#include <cmath>

#include "render/math/l3dmath.h"

LVec3& l3dVec3Normalize(const LVec3& src, LVec3& dst)
{
    const float length = std::sqrt(src.x * src.x + src.y * src.y + src.z * src.z);
    // One reciprocal, then three multiplies. Example: (3, 0, 4) has length 5 and becomes (0.6, 0,
    // 0.8).
    const float r = 1.0f / length;
    dst = LVec3{src.x * r, src.y * r, src.z * r};
    return dst;
}

void l3dVec3Transform(const LMat& m, const LVec3& v, LVec4& out)
{
    float t[4];
    // The implicit w = 1 adds row 3 of m unscaled, which is where translation lives.
    for (int j = 0; j < 4; ++j) t[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
    out = LVec4{t[0], t[1], t[2], t[3]};
}

void l3dVec3TransformCoord(LVec3& dst, const LVec3& v, const LMat& m)
{
    LVec4 h;
    l3dVec3Transform(m, v, h);
    // Divides by the homogeneous w through one reciprocal, as in a perspective divide.
    const float r = 1.0f / h.w;
    dst = LVec3{h.x * r, h.y * r, h.z * r};
}
