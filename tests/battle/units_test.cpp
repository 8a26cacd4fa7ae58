// Battle units: rounding into 1/1024 units, angles, and their quaternions.
#include "battle/units/ab_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the battle's fixed-point helpers: float rounding to int32 with saturation, floats to and
// from 1/1024 units, angle wrapping where one turn is 6434 units, and angle-to-quaternion
// conversion, verified by rotating +z.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

// Out-of-range and infinite values saturate and NaN gives 0; 2147483520 is the largest float below
// 2^31, so it converts exactly without saturating.
TEST(AbUnits, RoundingIsHalfAwayFromZeroAndSaturates)
{
    struct {
        float value;
        int32_t rounded;
    } const cases[] = {
        {0.5f, 1},       {-0.5f, -1},  {1.4999f, 1},  {-1.4999f, -1}, {15.36f, 15}, {1.5f, 2},
        {-2.5f, -3},     {-0.0f, 0},   {0.49f, 0},    {-0.49f, 0},    {NAN, 0},     {-NAN, 0},
        {3e9f, kInt32Max},    {-3e9f, kInt32Min}, {INFINITY, kInt32Max}, {-INFINITY, kInt32Min}, {2147483520.0f, 2147483520},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ab::roundHalfAway(c.value), c.rounded) << c.value;
}

TEST(AbUnits, FloatsToUnitsAndBack)
{
    // Units are value × 1024 rounded half away from zero: 0.015 gives 15.36, so 15, and -0.0005
    // gives -0.512, so -1.
    EXPECT_EQ(ab::toFixed(0.015f), 15); // 15.36
    EXPECT_EQ(ab::toFixed(1.0f), 1024);
    EXPECT_EQ(ab::toFixed(-0.5f), -512);
    EXPECT_EQ(ab::toFixed(-0.0004f), 0);
    EXPECT_EQ(ab::toFixed(-0.0005f), -1); // -0.512
    // 1e7 × 1024 is far beyond int32, so the result saturates.
    EXPECT_EQ(ab::toFixed(1e7f), kInt32Max);
    EXPECT_EQ(ab::toFixed(NAN), 0);
    EXPECT_EQ(ab::toFixed2(0.5f, -2.0f), (std::array<int32_t, 2>{512, -2048}));
    EXPECT_EQ(ab::vec3ToFixed({0.001f, -1.25f, 3.0f}), (ab::Vec3i{1, -1280, 3072}));
    EXPECT_EQ(ab::fixedToFloat(1536), 1.5f);
    EXPECT_EQ(ab::fixedToFloat(-1), -0.0009765625f);
}

// 6435 is one turn plus 1, so it wraps to 1, and -1 wraps to 6433; 6434 itself stays 6434, while
// -6434 gives 0.
TEST(AbUnits, AnglesWrapIntoOneTurnInclusive)
{
    struct {
        int32_t angle;
        int32_t wrapped;
    } const cases[] = {
        {0, 0},         {6434, 6434}, {6435, 1},     {12868, 6434}, {12869, 1},
        {-1, 6433},     {-6434, 0},   {-6435, 6433}, {3217, 3217},
        {kInt32Max, (kInt32Max - 1) % 6434 + 1}, {kInt32Min, kInt32Min % 6434 + 6434},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ab::wrapAngle(c.angle), c.wrapped) << c.angle;
}

TEST(AbUnits, DegreesAndQuaternions)
{
    // A quarter of 6434 is 1608.5, which rounds away from zero to -1608; wrapped, that is 6434 -
    // 1608 = 4826.
    EXPECT_EQ(ab::degreesToAngle(-90.0f), -1608);
    EXPECT_EQ(ab::wrapAngle(ab::degreesToAngle(-90.0f)), 4826);
    EXPECT_EQ(ab::degreesToAngle(180.0f), 3217);
    EXPECT_NEAR(ab::angleToDegrees(3217), 180.0f, 0.01f);

    const LQuat facing = ab::angleQuaternion(0);
    EXPECT_EQ(facing.x, 0.0f);
    EXPECT_EQ(facing.y, 0.0f);
    EXPECT_EQ(facing.z, 0.0f);
    EXPECT_EQ(facing.w, 1.0f);
    // A quarter turn toward +x: the rotation of +z about +y by pi / 2.
    const LQuat quarter = ab::angleQuaternion(1608);
    EXPECT_EQ(quarter.x, 0.0f);
    // The half angle is 1608 / 1024 radians halved, so 1608 / 2048.
    EXPECT_NEAR(quarter.y, std::sin(1608.0f / 2048.0f), 1e-7f);
    EXPECT_NEAR(quarter.w, std::cos(1608.0f / 2048.0f), 1e-7f);
    LMat rotation;
    l3dMatRotationQuat(rotation, quarter);
    LVec4 forward;
    l3dVec3Transform(rotation, {0, 0, 1}, forward);
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-3f);
}

} // namespace
