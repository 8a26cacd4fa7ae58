// Rotations written as text: four numbers, the axis and the angle in
// degrees.
#include "battle/script/ab_rotation_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using ab::AxisScaling;

TEST(RotationText, ReadsFourNumbersSeparatedByBlanks)
{
    struct Case {
        std::u16string text;
        float x, y, z, degrees;
    };
    const Case cases[] = {
        {u"0 1 0 450", 0, 1, 0, 450},
        {u"  1.5e1 -2 +3.25 -90", 15, -2, 3.25f, -90},
        {u"1 2", 1, 2, 0, 0},
        {u"", 0, 0, 0, 0},
        // A number ends at the first character that is not part of it; the
        // next one starts after the next blank.
        {u"1,2 3 4 5", 1, 3, 4, 5},
        {u"x 1 2 3", 0, 1, 2, 3},
        {u"1e 2 3 4", 1, 2, 3, 4},
        {u".5 -.25 5. 1e-1", 0.5f, -0.25f, 5, 0.1f},
        {u"0 0 1 90 99", 0, 0, 1, 90},
    };
    for (const Case& c : cases) {
        const ab::RotationText read = ab::readRotationText(c.text.c_str());
        EXPECT_EQ(read.axis.x, c.x);
        EXPECT_EQ(read.axis.y, c.y);
        EXPECT_EQ(read.axis.z, c.z);
        EXPECT_EQ(read.degrees, c.degrees);
    }
    EXPECT_EQ(ab::readRotationText(nullptr).degrees, 0.0f);
    EXPECT_EQ(ab::readRotationText(u"1e99").axis.x, std::numeric_limits<float>::max());
    EXPECT_EQ(ab::readRotationText(u"1e-99").axis.x, 0.0f);
}

TEST(RotationText, TheAngleIsBroughtIntoOneTurnAndTheAxisToUnitLength)
{
    const float s = std::sqrt(0.5f);
    struct Case {
        ab::RotationText text;
        LQuat expected;
    };
    const Case cases[] = {
        {{{0, 2, 0}, 450}, {0, s, 0, s}},
        {{{0, 1, 0}, -90}, {0, std::sin(2.3561945f), 0, std::cos(2.3561945f)}},
        {{{3, 0, 0}, 0}, {0, 0, 0, 1}},
        // No axis, or nothing finite: no turn.
        {{{0, 0, 0}, 90}, {0, 0, 0, 1}},
        {{{INFINITY, 0, 0}, 90}, {0, 0, 0, 1}},
        {{{0, 1, 0}, NAN}, {0, 0, 0, 1}},
        {{{0, 1, 0}, INFINITY}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        for (AxisScaling scaling : {AxisScaling::divide, AxisScaling::reciprocal}) {
            const LQuat q = ab::rotationOfText(c.text, scaling);
            EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
            EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
            EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
            EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
        }
    }
    // A huge angle still ends in one turn.
    const LQuat huge = ab::rotationOfText({{0, 1, 0}, 1e30f}, AxisScaling::divide);
    EXPECT_TRUE(std::isfinite(huge.y) && std::isfinite(huge.w));
    EXPECT_NEAR(huge.y * huge.y + huge.w * huge.w, 1.0f, 1e-5f);
}

} // namespace
