#pragma once

#include "render/math/l3dmath.h"

#include <cstdint>

// Small helpers of the effect step. Counters and sums of the scripts' 32-bit
// numbers wrap, as the stored numbers may be anything.

inline LMat l3dEffectIdentity()
{
    return LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

inline LMat l3dEffectTranslation(const LVec3& t)
{
    LMat m = l3dEffectIdentity();
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
    return m;
}

inline LMat l3dEffectScaling(const LVec3& s)
{
    LMat m = l3dEffectIdentity();
    m.m[0][0] = s.x;
    m.m[1][1] = s.y;
    m.m[2][2] = s.z;
    return m;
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
