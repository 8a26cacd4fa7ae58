// The swept separation of the two players.
#include "battle/units/ab_collide_players.h"

#include "base/dbtl/dmath.h"

#include <gtest/gtest.h>

namespace {

using ab::GroundPoint;
using ab::PlayerSweep;

class AbCollidePlayers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dbtl::DMathInitSinTable(); }

    // Runs the test with placed points preset to a marker, so that untouched
    // outputs show.
    bool collide(const PlayerSweep& p0, const PlayerSweep& p1)
    {
        placed0 = kUntouched;
        placed1 = kUntouched;
        return ab::collidePlayers(p0, p1, placed0, placed1);
    }

    static constexpr GroundPoint kUntouched{-777, -777};
    GroundPoint placed0;
    GroundPoint placed1;
};

TEST_F(AbCollidePlayers, OverlappingStartsKeepTheirPlacesPushedApart)
{
    // Radii 1024 + 1024 against a distance of 1024 world units x 1.
    ASSERT_TRUE(collide({{0, 0}, {5000, 0}, 1024}, {{1024, 0}, {1024, 0}, 1024}));
    EXPECT_EQ(placed0, (GroundPoint{-15, 0})); // 0.015 x 1024 = 15.36
    EXPECT_EQ(placed1, (GroundPoint{1039, 0}));

    // Along the diagonal each axis gets round(0.7071 x 15.36) = 11.
    ASSERT_TRUE(collide({{0, 0}, {0, 0}, 2048}, {{1024, 1024}, {1024, 1024}, 0}));
    EXPECT_EQ(placed0, (GroundPoint{-11, -11}));
    EXPECT_EQ(placed1, (GroundPoint{1035, 1035}));

    // Touching exactly counts as overlapping.
    ASSERT_TRUE(collide({{0, 0}, {0, 0}, 512}, {{0, 1024}, {0, 1024}, 512}));
    EXPECT_EQ(placed0, (GroundPoint{0, -15}));
}

TEST_F(AbCollidePlayers, CoincidentPointsSeparateAlongZ)
{
    ASSERT_TRUE(collide({{300, 400}, {0, 0}, 10}, {{300, 400}, {9, 9}, 10}));
    EXPECT_EQ(placed0, (GroundPoint{300, 385}));
    EXPECT_EQ(placed1, (GroundPoint{300, 415}));
}

TEST_F(AbCollidePlayers, IdenticalMovesNeverCollide)
{
    // Apart at the start; the same move keeps the separation (a == 0).
    EXPECT_FALSE(collide({{0, 0}, {3000, 0}, 1024}, {{4096, 0}, {7096, 0}, 1024}));
    EXPECT_EQ(placed0, kUntouched);
    EXPECT_EQ(placed1, kUntouched);
}

TEST_F(AbCollidePlayers, ContactTimeBounds)
{
    // Player 1 walks from 4 to 2 world units toward player 0; the circles
    // (radius 1 each) touch exactly at the end of the frame: t = 1.
    ASSERT_TRUE(collide({{0, 0}, {0, 0}, 1024}, {{4096, 0}, {2048, 0}, 1024}));
    EXPECT_EQ(placed0, (GroundPoint{-15, 0}));
    EXPECT_EQ(placed1, (GroundPoint{2063, 0}));

    // From 5 to 1 world units: contact at 2, t = 0.75.
    ASSERT_TRUE(collide({{0, 0}, {0, 0}, 1024}, {{5120, 0}, {1024, 0}, 1024}));
    EXPECT_EQ(placed1, (GroundPoint{2048 + 15, 0}));

    // Stopping short of contact: t > 1.
    EXPECT_FALSE(collide({{0, 0}, {0, 0}, 1024}, {{4096, 0}, {2049, 0}, 1024}));
    // Passing each other sideways far apart: no real solution.
    EXPECT_FALSE(collide({{0, 0}, {0, 0}, 1024}, {{-8192, 4096}, {8192, 4096}, 1024}));

    // Separating players whose earlier contact lies just before the frame
    // (t = -(d + R) / v): -0.00976 is taken, -0.0103 is not.
    EXPECT_TRUE(collide({{0, 0}, {0, 0}, 1024}, {{2049, 0}, {2049 + 410 * 1024, 0}, 1024}));
    EXPECT_EQ(placed0, (GroundPoint{15, 0})); // player 1 is placed on its -x side
    EXPECT_FALSE(collide({{0, 0}, {0, 0}, 1024}, {{2049, 0}, {2049 + 390 * 1024, 0}, 1024}));
    EXPECT_EQ(placed0, kUntouched);
}

} // namespace
