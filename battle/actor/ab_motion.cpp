/*
 * Moves an actor for one frame in two calls: updateWorldMove turns the velocity into a world move
 * (rotated by the actor's rotation unless MOVE_WORLD_AXES is set) and seeds `move` with it; the
 * clamps may then change `move`; integrate records per axis how `move` differs from `worldMove`,
 * adds `move` to the position with int32 saturation, and steps each axis's velocity and limit. The
 * result bits only mean something if the clamps run between the two calls.
 */
#include "battle/actor/ab_motion.h"

#include <cmath>

namespace ab {

namespace {

// The result bits of one axis (in the x position): a zero world move that
// stays zero sets none.
int32_t resultBits(int32_t worldMove, int32_t move)
{
    // An axis the clamps left alone sets no bits, a zero move that stays zero included.
    if (worldMove == move)
        return 0;
    int32_t bits = MOVE_RESULT_CHANGED;
    // Example: worldMove 10, move 4; 4 < 5, so HALVED. Negative: worldMove -10, move -4; -5 < -4,
    // so HALVED as well.
    if ((worldMove > 0 && move < (worldMove >> 1)) || (worldMove < 0 && (worldMove >> 1) < move))
        bits |= MOVE_RESULT_HALVED;
    // STOPPED always comes with CHANGED, since an unchanged move returned earlier.
    if (move == 0)
        bits |= MOVE_RESULT_STOPPED;
    return bits;
}

// The velocity toward its limit by the acceleration, then the limit toward
// the velocity by the ratio.
void stepAxis(int32_t& velocity, int32_t& limit, int32_t acceleration, int32_t ratio)
{
    if (acceleration >= 0) {
        if (velocity < limit) {
            // Summed in 64 bits and saturated so a large acceleration cannot wrap, then clamped so
            // the velocity never passes the limit. A non-negative acceleration with the velocity
            // above the limit changes nothing.
            velocity = saturateToInt32(int64_t{velocity} + acceleration);
            if (velocity > limit)
                velocity = limit;
        }
    } else if (velocity > limit) {
        velocity = saturateToInt32(int64_t{velocity} + acceleration);
        if (velocity < limit)
            velocity = limit;
    }
    // A ratio of 1024 or more leaves the limit unchanged. Example: velocity 100, limit 0, ratio
    // 512; step 50, so the limit becomes 50. The step is truncated toward zero.
    if (ratio < 1024) {
        const float step = static_cast<float>(int64_t{velocity} - limit) * static_cast<float>(ratio) / 1024.0f;
        limit = saturateToInt32(int64_t{limit} + static_cast<int64_t>(std::trunc(step)));
    }
}

} // namespace

void Motion::setVelocity(const Vec3i& value)
{
    velocity = value;
    // With limit equal to velocity, stepAxis leaves the velocity alone until the acceleration or
    // limit changes.
    limit = value;
    acceleration = {};
    ratio = {1024, 1024, 1024};
}

void Motion::stop()
{
    setVelocity({});
}

void Motion::updateWorldMove(const LQuat& rotation)
{
    if (flags & MOVE_WORLD_AXES) {
        worldMove = velocity;
    } else {
        LMat m;
        l3dMatRotationQuat(m, rotation);
        const float x = static_cast<float>(velocity.x);
        const float y = static_cast<float>(velocity.y);
        const float z = static_cast<float>(velocity.z);
        // The velocity as a row vector times the rotation matrix.
        worldMove = {
            roundHalfAway(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0]),
            roundHalfAway(x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1]),
            roundHalfAway(x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2]),
        };
    }
    move = worldMove;
}

void Motion::integrate(Vec3i& position)
{
    // x uses bits 0-2, y bits 3-5, z bits 6-8.
    result = resultBits(worldMove.x, move.x) | resultBits(worldMove.y, move.y) << 3
        | resultBits(worldMove.z, move.z) << 6;
    position = {
        saturateToInt32(int64_t{position.x} + move.x),
        saturateToInt32(int64_t{position.y} + move.y),
        saturateToInt32(int64_t{position.z} + move.z),
    };
    // Stepped after the position moves, so the new velocity shapes next frame's world move.
    stepAxis(velocity.x, limit.x, acceleration.x, ratio.x);
    stepAxis(velocity.y, limit.y, acceleration.y, ratio.y);
    stepAxis(velocity.z, limit.z, acceleration.z, ratio.z);
}

} // namespace ab
