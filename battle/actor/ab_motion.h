#pragma once

#include "battle/units/ab_units.h"

#include "render/math/l3dmath.h"

#include <cstdint>

namespace ab {

// Move flag: the velocity is already in world axes.
inline constexpr int32_t MOVE_WORLD_AXES = 0x1;

// Move-result bits of the x axis; y uses these shifted left by 3, z by 6.
// Set: the move was changed; kept less than half; changed to 0.
inline constexpr int32_t MOVE_RESULT_CHANGED = 0x1;
inline constexpr int32_t MOVE_RESULT_HALVED = 0x2;
inline constexpr int32_t MOVE_RESULT_STOPPED = 0x4;

// How an actor moves each frame: a velocity in its own axes (x side, y up,
// z forward) that follows its acceleration up or down to a limit, the limit
// following the velocity by a ratio (1024 keeps the limit where it is), and
// the frame's world move before and after the clamps and the separation.
struct Motion {
    Vec3i velocity{};
    Vec3i limit{};
    Vec3i acceleration{};
    Vec3i ratio{1024, 1024, 1024};
    Vec3i worldMove{};
    Vec3i move{};
    int32_t flags = 0;
    int32_t result = 0;

    // Velocity and limit to the given values, no acceleration, ratios 1024.
    void setVelocity(const Vec3i& value);
    // No velocity, limit or acceleration; ratios 1024.
    void stop();

    // The velocity turned into world axes by the rotation (unless it already
    // is in world axes), each component rounded half away from zero; the
    // move starts equal to it.
    void updateWorldMove(const LQuat& rotation);
    // After the clamps: the move-result bits, the position moved, and the
    // velocity and limit stepped.
    void integrate(Vec3i& position);
};

} // namespace ab
