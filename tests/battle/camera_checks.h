#pragma once

// What the camera tests ask of the matrices a camera makes.
#include "render/math/l3dmath.h"

#include <cstring>

namespace battletest {

// Row vector (p, 1) times m, divided by w.
inline LVec3 transformPoint(const LVec3& p, const LMat& m)
{
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

inline bool sameMatrix(const LMat& a, const LMat& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace battletest
