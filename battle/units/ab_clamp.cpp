// Moves cut short at the sides of a box.

#include "battle/units/ab_shapes.h"

namespace ab {

namespace {

// One axis: `high` and `low` are the shape's extent on it before the move.
// Sums are taken in 64 bits, so that boxes at the limits of the units do not
// wrap around.
int32_t clampAxis(int32_t move, int64_t low, int64_t high, int32_t min, int32_t max)
{
    if (move > 0 && high + move > max)
        return saturateToInt32(max - high);
    if (move < 0 && low + move < min)
        return saturateToInt32(min - low);
    return move;
}

} // namespace

Vec3i clampMoveToBox(const Vec3i& move, const BodyCylinder& cylinder, const Box& box)
{
    const Vec3i& c = cylinder.centre;
    const int64_t r = cylinder.radius;
    return {
        clampAxis(move.x, c.x - r, c.x + r, box.min.x, box.max.x),
        clampAxis(move.y, int64_t{c.y} + cylinder.bottom, int64_t{c.y} + cylinder.top, box.min.y, box.max.y),
        clampAxis(move.z, c.z - r, c.z + r, box.min.z, box.max.z),
    };
}

Vec3i clampPointMoveToBox(const Vec3i& move, const Box& box, const Vec3i& position)
{
    return {
        clampAxis(move.x, position.x, position.x, box.min.x, box.max.x),
        clampAxis(move.y, position.y, position.y, box.min.y, box.max.y),
        clampAxis(move.z, position.z, position.z, box.min.z, box.max.z),
    };
}

} // namespace ab
