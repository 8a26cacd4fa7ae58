/*
 * Moves scoretip tokens frame by frame. scatterVelocity gives a spawned token its starting
 * velocity, and stepScoretip then carries it from scatter through wait to homing, where it is
 * collected once it is close to the target. Every counter stops at the int32 maximum instead of
 * wrapping.
 */
#include "battle/scoretip/ab_scoretip_token.h"

#include <cmath>
#include <limits>

namespace ab {

namespace {

// v / |v|, or zero for a zero or non-finite length: no NaN reaches a token.
LVec3 unit(const LVec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A NaN length fails the `> 0` test, so it also gives zero.
    if (!(length > 0.0f) || !std::isfinite(length))
        return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

int32_t nextCount(int32_t counter)
{
    return counter < std::numeric_limits<int32_t>::max() ? counter + 1 : counter;
}

} // namespace

LVec3 scatterVelocity(const ScoretipMotion& motion, float r1, float r2, float r3)
{
    // Both horizontal components fall in [-0.5, 0.5], and the rise is halved. With riseMin 1,
    // riseSpan 2 and r2 0.5, y is 1 before normalising.
    const LVec3 direction = unit({r1 - 0.5f, (motion.riseMin + r2 * motion.riseSpan) * 0.5f, r3 - 0.5f});
    return {direction.x * motion.scatterSpeed, direction.y * motion.scatterSpeed, direction.z * motion.scatterSpeed};
}

bool stepScoretip(ScoretipToken& token, const ScoretipMotion& motion, const LVec3& target)
{
    switch (token.phase) {
    case ScoretipPhase::scatter:
        token.position.x += token.velocity.x;
        token.position.y += token.velocity.y;
        token.position.z += token.velocity.z;
        // Setting the counter to -1 and then calling nextCount makes the wait start at 0. With
        // scatterFrames 3, the token moves on counters 0, 1 and 2 and switches on the third. Zero
        // or fewer scatter frames still move it once.
        if (int64_t{token.counter} + 1 >= motion.scatterFrames) {
            token.phase = ScoretipPhase::wait;
            token.counter = -1;
        }
        token.counter = nextCount(token.counter);
        return false;
    case ScoretipPhase::wait:
        // With waitFrames 2, the counter goes 0 and then 1, and homing is chosen on the second
        // call. The first homing move comes one call later.
        if (int64_t{token.counter} + 1 >= motion.waitFrames) {
            token.phase = ScoretipPhase::homing;
            token.counter = 0;
        } else {
            token.counter = nextCount(token.counter);
        }
        return false;
    case ScoretipPhase::homing:
        break;
    }
    const LVec3 d{target.x - token.position.x, target.y - token.position.y, target.z - token.position.z};
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    // Below a distance of 1 the squared test fires first. With homingSpeed 0.5 and a distance of
    // 0.6, the squared distance is 0.36, so the token is collected.
    if (motion.homingSpeed >= squared || motion.homingSpeed >= std::sqrt(squared))
        return true;
    const LVec3 step = unit(d);
    token.position.x += step.x * motion.homingSpeed;
    token.position.y += step.y * motion.homingSpeed;
    token.position.z += step.z * motion.homingSpeed;
    token.counter = nextCount(token.counter);
    return false;
}

} // namespace ab
