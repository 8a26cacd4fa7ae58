// Clamping moves into boxes, and the body cylinder taken from a model.
#include "battle_test_support.h"

#include "battle/units/ab_body_cylinder.h"
#include "battle/units/ab_shapes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using battletest::Group;
using battletest::LoadModel;

// The limits let centre, extent and move sum past the int32 range.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

const ab::Box kBox{{-1000, -2000, -3000}, {1000, 2000, 3000}};

// The cylinder below has radius 100, top 200 and bottom -50, so x and z stop at face ∓ 100, y at
// 2000 - 200 = 1800 going up and -2000 + 50 = -1950 going down.
TEST(AbClamp, CylinderMovesStopAtTheFaces)
{
    struct {
        ab::Vec3i centre;
        ab::Vec3i move;
        ab::Vec3i clamped;
    } const cases[] = {
        {{0, 0, 0}, {5, -5, 7}, {5, -5, 7}},               // well inside
        {{0, 0, 0}, {2000, 0, 0}, {900, 0, 0}},            // x edge: 1000 - 100
        {{0, 0, 0}, {-2000, 0, 0}, {-900, 0, 0}},
        {{0, 0, 0}, {0, 5000, 0}, {0, 1800, 0}},           // top 200 stops at 2000
        {{0, 0, 0}, {0, -5000, 0}, {0, -1950, 0}},         // bottom -50 stops at -2000
        {{0, 0, 0}, {0, 0, 9000}, {0, 0, 2900}},
        {{0, 0, 0}, {0, 0, -9000}, {0, 0, -2900}},
        {{0, 0, 0}, {900, 1800, 2900}, {900, 1800, 2900}}, // exactly onto every face
        {{1500, 0, 0}, {10, 0, 0}, {-600, 0, 0}},          // outside: back onto the face, reversed
        {{-1500, 0, 0}, {-10, 0, 0}, {600, 0, 0}},
        {{1500, 3000, 0}, {0, 0, 0}, {0, 0, 0}},           // no move, no clamp
    };
    for (const auto& c : cases) {
        // Fields in order: centre, radius, radiusSquared, top, bottom.
        const ab::BodyCylinder cylinder{c.centre, 100, 10000, 200, -50};
        EXPECT_EQ(ab::clampMoveToBox(c.move, cylinder, kBox), c.clamped)
            << c.move.x << " " << c.move.y << " " << c.move.z;
    }
}

TEST(AbClamp, PointMovesStopAtTheFaces)
{
    // A point has no extent: 0 + 2000 stops at 1000, 0 - 9000 at -2000.
    EXPECT_EQ(ab::clampPointMoveToBox({2000, -9000, 10}, kBox, {0, 0, 0}), (ab::Vec3i{1000, -2000, 10}));
    // From the corner (-1000, 2000), -1 on x and +1 on y would leave the box, so both become 0; z
    // outside stays 0 with no move.
    EXPECT_EQ(ab::clampPointMoveToBox({-1, 1, 0}, kBox, {-1000, 2000, 5000}), (ab::Vec3i{0, 0, 0}));
    // Starting outside at z 5000, a move of 1 becomes 3000 - 5000 = -2000.
    EXPECT_EQ(ab::clampPointMoveToBox({0, 0, 1}, kBox, {0, 0, 5000}), (ab::Vec3i{0, 0, -2000}));
}

TEST(AbClamp, SumsAtTheLimitsOfTheUnitsDoNotWrap)
{
    const ab::Box wide{{kMin, kMin, kMin}, {kMax, kMax, kMax}};
    const ab::BodyCylinder cylinder{{kMax - 10, kMax - 10, kMin + 10}, 100, 10000, 100, -100};
    // x: kMax - (kMax - 10) - 100 = -90, worked without wrapping; z mirrors it against the
    // minimum: kMin - (kMin + 10) + 100 = 90.
    EXPECT_EQ(ab::clampMoveToBox({kMax, kMax, kMin}, cylinder, wide), (ab::Vec3i{-90, -90, 90}));
    const ab::Box tight{{kMax, kMax, kMax}, {kMax, kMax, kMax}};
    const ab::BodyCylinder far{{kMin, 0, 0}, 0, 0, 0, 0};
    // The exact move kMax - kMin does not fit in int32; the result is kMax.
    EXPECT_EQ(ab::clampMoveToBox({-1, 0, 0}, far, tight).x, kMax);
}

TEST(AbBodyCylinder, TakenFromTheModelSpaceGroupsOfTypeZero)
{
    tools::l3do::Model model;
    // Spheres are {x, y, z, radius} in model units, 1024 to the unit; only type-0 groups feed the
    // cylinder.
    model.collGroups = {
        Group(3, {{0, 9, 0, 4}}),                  // body spheres: not the cylinder's
        Group(0, {{0, 1, 0, 0.5f}}),
        Group(0, {{3, 0.2f, 0, 0.75f}}, 0),        // disabled groups count: model data only
    };
    const auto data = LoadModel(model);
    ab::BodyCylinder cylinder;
    cylinder.centre = {1, 2, 3};
    ASSERT_TRUE(ab::buildBodyCylinder(data.Get(), cylinder));
    // The radius is the largest sphere radius, 0.75 x 1024; the second sphere's x of 3 does not
    // widen it.
    EXPECT_EQ(cylinder.radius, 768);
    EXPECT_EQ(cylinder.radiusSquared, 768 * 768);
    // Top is the highest y + radius and bottom the lowest y - radius, each scaled by 1024 and
    // rounded.
    EXPECT_EQ(cylinder.top, 1536);     // 1.0 + 0.5
    EXPECT_EQ(cylinder.bottom, -563);  // 0.2 - 0.75 = -0.55, -563.2
    // The centre is not touched by the build.
    EXPECT_EQ(cylinder.centre, (ab::Vec3i{1, 2, 3}));
}

TEST(AbBodyCylinder, NoModelOrNoSphereLeavesTheCylinder)
{
    const ab::BodyCylinder before{{1, 2, 3}, 4, 16, 5, -6};
    ab::BodyCylinder cylinder = before;
    // A null model returns false and changes nothing.
    EXPECT_FALSE(ab::buildBodyCylinder(nullptr, cylinder));

    tools::l3do::Model model;
    // A type-0 group with no spheres and a sphere of another type leave no sphere to build from.
    model.collGroups = {Group(0, {}), Group(4, {{0, 0, 0, 1}})};
    const auto data = LoadModel(model);
    EXPECT_FALSE(ab::buildBodyCylinder(data.Get(), cylinder));
    EXPECT_EQ(cylinder.radius, before.radius);
    EXPECT_EQ(cylinder.top, before.top);
    EXPECT_EQ(cylinder.bottom, before.bottom);
}

} // namespace
