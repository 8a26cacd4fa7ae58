#pragma once

#include "battle/units/ab_units.h"

#include <cstdint>

namespace ab {

// An axis-aligned box in units.
struct Box {
    Vec3i min;
    Vec3i max;
};

// The upright cylinder that stands for an actor in the clamps and in the
// separation of the players: top and bottom are height offsets from the
// centre's y.
struct BodyCylinder {
    Vec3i centre{};
    int32_t radius = 0;
    int32_t radiusSquared = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

// The move that keeps the cylinder inside the box, each axis on its own. A
// cylinder already outside gets the move that brings its edge back onto the
// face, even when that reverses the move.
Vec3i clampMoveToBox(const Vec3i& move, const BodyCylinder& cylinder, const Box& box);
// The same for a point (bullets).
Vec3i clampPointMoveToBox(const Vec3i& move, const Box& box, const Vec3i& position);

} // namespace ab
