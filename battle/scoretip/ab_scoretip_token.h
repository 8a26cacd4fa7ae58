#pragma once

#include "game/resource/da3d_object.h"

#include "render/math/l3dmath.h"

#include <cstdint>

namespace ab {

// How the tokens of one kind move: they scatter, wait, then fly home.
struct ScoretipMotion {
    int32_t scatterFrames = 0;
    float scatterSpeed = 0.0f;
    float riseMin = 0.0f;
    // The highest rise minus the lowest.
    float riseSpan = 0.0f;
    int32_t waitFrames = 0;
    float homingSpeed = 0.0f;
};

enum class ScoretipPhase : int32_t {
    scatter = 0,
    wait = 1,
    homing = 2,
};

// One token on the field, in world units (floats).
struct ScoretipToken {
    Da3dObject model;
    LVec3 position{};
    LVec3 velocity{};
    ScoretipPhase phase = ScoretipPhase::scatter;
    int32_t counter = 0;
};

// The scatter velocity from three uniform values in [0, 1]: a random
// horizontal direction and a rise between the kind's bounds, as a vector of
// the scatter speed's length (zero when the direction is zero).
LVec3 scatterVelocity(const ScoretipMotion& motion, float r1, float r2, float r3);

// One frame of a token toward `target`; true when it reached the target and
// is collected (then it has not moved). A homing token is collected when the
// homing speed is at least the squared distance, or the distance itself, so
// that a fast token cannot overshoot the target for ever.
bool stepScoretip(ScoretipToken& token, const ScoretipMotion& motion, const LVec3& target);

} // namespace ab
