// Actor motion: the world move, the move-result bits and the velocity steps.
#include "battle/actor/ab_motion.h"

#include <gtest/gtest.h>

namespace {

TEST(AbMotion, MoveResultBitsPerAxis)
{
    struct {
        int32_t worldMove;
        int32_t move;
        int32_t bits;
    } const cases[] = {
        {10, 10, 0}, {10, 4, 3}, {10, 0, 7}, {10, 6, 1}, {10, 5, 1}, {10, -3, 3},
        {-10, -4, 3}, {-10, -6, 1}, {-10, 0, 7}, {-10, -5, 1},
        {0, 0, 0},   // a zero world move sets no bits
        {0, 5, 1},   // pushed by the other player
        {1, 0, 5},   // half of 1 is 0: not less than half, yet stopped
    };
    for (const auto& c : cases) {
        for (int axis = 0; axis < 3; ++axis) {
            ab::Motion motion;
            int32_t* world[] = {&motion.worldMove.x, &motion.worldMove.y, &motion.worldMove.z};
            int32_t* move[] = {&motion.move.x, &motion.move.y, &motion.move.z};
            *world[axis] = c.worldMove;
            *move[axis] = c.move;
            ab::Vec3i position{100, 200, 300};
            motion.integrate(position);
            EXPECT_EQ(motion.result, c.bits << (3 * axis)) << c.worldMove << " -> " << c.move << " axis " << axis;
            EXPECT_EQ(position.x + position.y + position.z, 600 + c.move);
        }
    }
}

TEST(AbMotion, VelocityFollowsTheAccelerationToTheLimit)
{
    ab::Motion motion;
    motion.limit = {10, -10, 7};
    motion.acceleration = {4, -4, 0};
    ab::Vec3i position{};
    const int32_t expected[][2] = {{4, -4}, {8, -8}, {10, -10}, {10, -10}};
    for (const auto& step : expected) {
        motion.integrate(position);
        EXPECT_EQ(motion.velocity.x, step[0]);
        EXPECT_EQ(motion.velocity.y, step[1]);
        EXPECT_EQ(motion.velocity.z, 0); // acceleration 0 never changes the velocity
    }
    // Past the limit in the direction of the acceleration: no change.
    motion.velocity = {20, -20, 0};
    motion.integrate(position);
    EXPECT_EQ(motion.velocity.x, 20);
    EXPECT_EQ(motion.velocity.y, -20);
}

TEST(AbMotion, RatioMovesTheLimitTowardTheVelocity)
{
    ab::Motion motion;
    motion.limit = {100, -100, 100};
    motion.ratio = {512, 512, 1024};
    ab::Vec3i position{};
    const int32_t limits[] = {50, 25, 13, 7, 4, 2, 1, 1};
    for (int32_t limit : limits) {
        motion.integrate(position);
        EXPECT_EQ(motion.limit.x, limit);
        EXPECT_EQ(motion.limit.y, -limit);
        EXPECT_EQ(motion.limit.z, 100);
    }
    motion.setVelocity({1, 2, 3});
    EXPECT_EQ(motion.limit, (ab::Vec3i{1, 2, 3}));
    EXPECT_EQ(motion.ratio, (ab::Vec3i{1024, 1024, 1024}));
    motion.stop();
    EXPECT_EQ(motion.velocity, (ab::Vec3i{}));
    EXPECT_EQ(motion.limit, (ab::Vec3i{}));
}

TEST(AbMotion, WorldMoveTurnsTheVelocityByTheRotation)
{
    ab::Motion motion;
    motion.velocity = {0, 5, 1000};
    motion.updateWorldMove(ab::angleQuaternion(1608)); // a quarter turn: forward is +x
    EXPECT_EQ(motion.worldMove, (ab::Vec3i{1000, 5, 0}));
    EXPECT_EQ(motion.move, motion.worldMove);
    motion.updateWorldMove(ab::angleQuaternion(3217)); // half a turn: forward is -z
    EXPECT_EQ(motion.worldMove, (ab::Vec3i{0, 5, -1000}));
    motion.flags = ab::MOVE_WORLD_AXES;
    motion.updateWorldMove(ab::angleQuaternion(3217));
    EXPECT_EQ(motion.worldMove, (ab::Vec3i{0, 5, 1000}));
}

} // namespace
