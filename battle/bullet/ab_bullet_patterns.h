#pragma once

#include "battle/bullet/ab_bullet_reader.h"

#include "render/math/l3dmath.h"

#include <array>
#include <vector>

namespace ab {

// The spread patterns "r1" to "r5": for each of their 4, 6, 8, 20 and 12
// directions, the rotation that turns local +z onto it.
class SpreadPatterns {
public:
    SpreadPatterns();
    const std::vector<LQuat>& rotations(int32_t pattern) const { return rotations_[static_cast<size_t>(pattern)]; }

private:
    std::array<std::vector<LQuat>, PATTERN_COUNT> rotations_;
};

// The rotation that turns +z onto the unit direction: none for +z, a half
// turn about y for -z.
LQuat rotationFromForward(const LVec3& direction);

} // namespace ab
