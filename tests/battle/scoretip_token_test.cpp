// How one scoretip token moves: scatter, wait, homing and collection.
#include "battle/scoretip/ab_scoretip_token.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ab::ScoretipMotion;
using ab::ScoretipPhase;
using ab::ScoretipToken;

constexpr LVec3 kFar{100.0f, 0.0f, 0.0f};

ScoretipToken scattering(LVec3 velocity)
{
    ScoretipToken token;
    token.velocity = velocity;
    return token;
}

TEST(ScoretipToken, ScattersForItsFramesThenWaitsThenHomes)
{
    struct Case {
        int32_t scatterFrames;
        int32_t waitFrames;
        // The frames in which the token moved while scattering, and the
        // frame it starts homing in.
        int moves;
        int homingFrom;
    };
    // 0 and 1 move once and wait from the next frame.
    for (const Case& c : {Case{0, 0, 1, 2}, Case{1, 0, 1, 2}, Case{2, 0, 2, 3}, Case{1, 3, 1, 4}}) {
        const ScoretipMotion motion{c.scatterFrames, 1.0f, 0.0f, 0.0f, c.waitFrames, 0.0f};
        ScoretipToken token = scattering({0.0f, 1.0f, 0.0f});
        int homingFrom = -1;
        for (int frame = 0; frame < 8; ++frame) {
            EXPECT_FALSE(ab::stepScoretip(token, motion, kFar));
            if (homingFrom < 0 && token.phase == ScoretipPhase::homing)
                homingFrom = frame + 1;
        }
        EXPECT_EQ(token.position.y, static_cast<float>(c.moves)) << c.scatterFrames << " " << c.waitFrames;
        EXPECT_EQ(homingFrom, c.homingFrom) << c.scatterFrames << " " << c.waitFrames;
    }
}

ScoretipToken homing(LVec3 position)
{
    ScoretipToken token;
    token.position = position;
    token.phase = ScoretipPhase::homing;
    return token;
}

TEST(ScoretipToken, HomingCollectsWithinTheSquaredDistanceOrTheDistance)
{
    struct Case {
        float speed;
        float distance;
        bool collected;
    };
    // 0.25 reaches 0.5 (0.25 >= 0.5^2) but not 0.6; a speed of 100 reaches
    // 80 (its square alone would let the token overshoot to 20 and back for
    // ever); a speed of 0 collects only at the target.
    for (const Case& c : {Case{0.25f, 0.5f, true}, Case{0.25f, 0.6f, false}, Case{100.0f, 80.0f, true},
                          Case{100.0f, 101.0f, false}, Case{0.0f, 0.0f, true}, Case{2.0f, 1.5f, true}}) {
        const ScoretipMotion motion{0, 0.0f, 0.0f, 0.0f, 0, c.speed};
        ScoretipToken token = homing({0.0f, 0.0f, c.distance});
        EXPECT_EQ(ab::stepScoretip(token, motion, {0.0f, 0.0f, 0.0f}), c.collected) << c.speed << " " << c.distance;
        // A collected token has not moved; the others came closer by the
        // speed.
        const float expected = c.collected ? c.distance : c.distance - c.speed;
        EXPECT_FLOAT_EQ(token.position.z, expected);
    }
}

TEST(ScoretipToken, AFastTokenNeverCirclesItsTarget)
{
    const ScoretipMotion motion{0, 0.0f, 0.0f, 0.0f, 0, 100.0f};
    ScoretipToken token = homing({0.0f, 0.0f, 180.0f});
    int frames = 0;
    while (!ab::stepScoretip(token, motion, {0.0f, 0.0f, 0.0f}) && frames < 10)
        ++frames;
    EXPECT_EQ(frames, 1);
}

TEST(ScoretipToken, ScatterVelocityHasTheSpeedsLengthAndNeverNaN)
{
    const ScoretipMotion motion{1, 2.0f, 0.0f, 0.0f, 0, 0.0f};
    const LVec3 sideways = ab::scatterVelocity(motion, 1.0f, 0.7f, 0.5f);
    EXPECT_FLOAT_EQ(sideways.x, 2.0f);
    EXPECT_EQ(sideways.y, 0.0f);
    EXPECT_EQ(sideways.z, 0.0f);
    // No horizontal part and no rise: no direction, no motion.
    const LVec3 still = ab::scatterVelocity(motion, 0.5f, 0.3f, 0.5f);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
    EXPECT_EQ(still.z, 0.0f);
    // The rise lies between its bounds, halved: (0.5 + 0.5 x 1) x 0.5.
    const ScoretipMotion rising{1, 1.0f, 0.5f, 1.0f, 0, 0.0f};
    const LVec3 up = ab::scatterVelocity(rising, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
    const LVec3 slanted = ab::scatterVelocity(rising, 1.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(std::sqrt(slanted.x * slanted.x + slanted.y * slanted.y), 1.0f);
    EXPECT_FLOAT_EQ(slanted.y / slanted.x, 0.5f);
}

} // namespace
