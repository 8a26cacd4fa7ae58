// The motion-string reader, the spread patterns and the rotation helpers of
// the bullets.
#include "battle/bullet/ab_bullet_math.h"
#include "battle/bullet/ab_bullet_patterns.h"
#include "battle/bullet/ab_bullet_reader.h"

#include "base/lerr/lexcept_game.h"
#include "tests/game/script_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ab::CommandKind;
using ab::MotionCommand;

// Compares each component within a tolerance, 1e-4 by default, since rotated vectors carry
// rounding.
void ExpectVector(const LVec3& v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Exact comparisons: degenerate input must give the identity itself, not something near it.
void ExpectIdentity(const LQuat& q)
{
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST(AbBulletReader, MoveReadsSpeedLimitAndChangeInUnits)
{
    // Speeds are read in units and stored as fixed point with 1024 per unit, so "0.5" gives 512. A
    // missing limit copies the speed and a missing change is 0: "-.5e1" is -5 units, -5120, for
    // both speed and limit. Empty text gives all zeros.
    struct Case {
        const char16_t* text;
        int32_t speed, limit, change;
    } cases[] = {
        {u"0.5", 512, 512, 0},
        {u"  1 2", 1024, 2048, 0},
        {u"1 2 -0.25", 1024, 2048, -256},
        {u"-.5e1 x 3", -5120, -5120, 0}, // a word ends the numbers
        {u"", 0, 0, 0},
        {u"2abc 3", 2048, 3072, 0}, // a number ends where it stops being one
    };
    for (const Case& c : cases) {
        MotionCommand command;
        // A fresh command for each case, so no value carries over from the one before.
        ab::readMove(c.text, command);
        EXPECT_EQ(command.kind, CommandKind::move);
        EXPECT_EQ(command.speed, c.speed);
        EXPECT_EQ(command.speedLimit, c.limit);
        EXPECT_EQ(command.speedChange, c.change);
    }
}

TEST(AbBulletReader, LockonReadsNumbersWhileTheyComeThenItsWords)
{
    // Angles are read in degrees and kept in radians. As with moves, a missing limit copies the
    // rate and a missing change is 0. After the numbers, known words set flags in any order; an
    // unknown word such as "nonsense" sets none and does not stop the words after it.
    struct Case {
        const char16_t* text;
        float rate, limit, change;
        uint32_t flags;
    } cases[] = {
        {u"2", 2, 2, 0, 0},
        {u"2 4 0.5", 2, 4, 0.5f, 0},
        {u"3 continue xz rotx", 3, 3, 0, ab::LOCKON_CONTINUE | ab::LOCKON_XZ | ab::LOCKON_ROTX},
        {u"1 5 xz", 1, 5, 0, ab::LOCKON_XZ},
        {u"continue", 0, 0, 0, ab::LOCKON_CONTINUE},
        {u"1 nonsense rotx", 1, 1, 0, ab::LOCKON_ROTX},
    };
    for (const Case& c : cases) {
        MotionCommand command;
        ab::readLockon(c.text, command);
        EXPECT_FLOAT_EQ(command.rate, c.rate * ab::DEGREES_TO_RADIANS);
        EXPECT_FLOAT_EQ(command.rateLimit, c.limit * ab::DEGREES_TO_RADIANS);
        EXPECT_FLOAT_EQ(command.rateChange, c.change * ab::DEGREES_TO_RADIANS);
        EXPECT_EQ(command.lockonFlags, c.flags);
    }
}

TEST(AbBulletReader, RotationRangesAndFixedRotations)
{
    // An axis and an angle alone give a range whose two axes are equal and whose width is 0.
    const ab::RotationRange one = ab::readRotationRange(u"0 1 0 90");
    EXPECT_FALSE(one.fixed);
    ExpectVector(one.axisFrom, 0, 1, 0);
    ExpectVector(one.axisTo, 0, 1, 0);
    EXPECT_FLOAT_EQ(one.angle, 90 * ab::DEGREES_TO_RADIANS);
    EXPECT_EQ(one.width, 0.0f);

    // The second axis is kept as read, unnormalised, and the width is the second angle itself, 30
    // degrees, not its distance from the first.
    const ab::RotationRange range = ab::readRotationRange(u"0 1 0 10 1 1 0 30");
    ExpectVector(range.axisTo, 1, 1, 0);
    EXPECT_FLOAT_EQ(range.width, 30 * ab::DEGREES_TO_RADIANS);

    // 450 degrees is a quarter turn; -90 three quarters.
    for (const auto& [text, degrees] : {std::pair{u"0 2 0 450", 90.0f}, std::pair{u"0 1 0 -90", 270.0f}}) {
        const LQuat q = ab::readFixedRotation(text);
        // The axis of length 2 is normalised: q.y is the plain sine of the half angle, with no
        // factor of 2.
        EXPECT_NEAR(q.y, std::sin(degrees * ab::DEGREES_TO_RADIANS / 2), 1e-5f);
        EXPECT_NEAR(q.w, std::cos(degrees * ab::DEGREES_TO_RADIANS / 2), 1e-5f);
    }
    // A zero axis or a huge angle never gives NaN.
    ExpectIdentity(ab::readFixedRotation(u"0 0 0 90"));
    const LQuat huge = ab::readFixedRotation(u"0 1 0 1e38");
    EXPECT_TRUE(std::isfinite(huge.w) && std::isfinite(huge.y));

    // "rots": a quarter turn about x, then one about y, composed in order.
    const ab::RotationRange rots = ab::readFixedRotations({u"1 0 0 90", u"0 1 0 90"});
    EXPECT_TRUE(rots.fixed);
    // +z goes to -y under the x turn and stays there under the y turn; +y goes to +z, then to +x.
    // Both results hold only if the x turn is applied first.
    ExpectVector(ab::rotate({0, 0, 1}, rots.fixedRotation), 0, -1, 0);
    ExpectVector(ab::rotate({0, 1, 0}, rots.fixedRotation), 1, 0, 0);
}

TEST(AbBulletReader, GeneratorTexts)
{
    // Collects the reports made during this test, so the valid texts can be shown to report
    // nothing and the invalid ones counted.
    scripttest::ReportCapture capture;
    MotionCommand counts;
    ab::readGeneratorCounts(u"10 3", counts);
    EXPECT_EQ(counts.interval, 10);
    EXPECT_EQ(counts.count, 3);

    MotionCommand pattern;
    // "r4" selects pattern index 3, so "r1" to "r5" map to 0 to 4; the second number is the count.
    EXPECT_TRUE(ab::readPatternGenerator(u"0 2 r4", pattern));
    EXPECT_EQ(pattern.pattern, 3);
    EXPECT_EQ(pattern.count, 2);

    struct Axis {
        const char16_t* text;
        ab::GeneratorAxis axis;
        bool exit;
    } axes[] = {{u"x", ab::GeneratorAxis::x, false},
                {u"y exit", ab::GeneratorAxis::y, true},
                {u"z", ab::GeneratorAxis::z, false},
                {u" xz  exit", ab::GeneratorAxis::xz, true}};
    for (const Axis& a : axes) {
        MotionCommand command;
        // An axis word comes first; a following "exit" sets exitOnCollision, and extra spaces are
        // skipped.
        EXPECT_TRUE(ab::readCollisionGenerator(a.text, command));
        EXPECT_EQ(command.axis, a.axis);
        EXPECT_EQ(command.exitOnCollision, a.exit);
    }
    EXPECT_TRUE(capture.reports().empty());

    // Unknown words are reported with the text.
    for (const char16_t* text : {u"0 1 r6", u"0 1", u"0 1 R1"}) {
        MotionCommand command;
        // Out-of-range "r6", a missing pattern word and upper-case "R1" all throw.
        EXPECT_THROW(ab::readPatternGenerator(text, command), LExceptGame);
    }
    for (const char16_t* text : {u"w", u"", u"x leave"}) {
        MotionCommand command;
        EXPECT_THROW(ab::readCollisionGenerator(text, command), LExceptGame);
    }
    const std::vector<std::u16string> errors = capture.texts(KOV_REPORT_ERROR);
    // Six bad texts give six error reports, one each, and each repeats its text in parentheses.
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_EQ(errors[0], u"[] Script Error: unknown word in bullet motion(0 1 r6)");
}

TEST(AbBulletReader, EventsBecomeCommandsInOrderAndGeneratorsNeedBinds)
{
    ab::BulletMotionEvent first;
    first.frame = -5;
    first.move = u"1";
    first.lockon = u"2";
    first.rots = {u"0 1 0 90"};
    first.drots = {u"1 0 0 10", u"0 1 0 10"};
    first.rotYTop = true;
    first.genRand = u"0 5";
    ab::BulletMotionEvent second;
    second.frame = 7;
    second.genSet = u"1 2";
    second.binds = {ab::BulletMotionBind{}};
    // Each event expands into commands in a fixed order: move, lockon, rots, drots, then faceUp.
    // The first event's genRand has no binds and makes no command, while the second event's genSet
    // has one and does.
    const std::vector<MotionCommand> commands = ab::readMotionCommands({first, second});
    std::vector<CommandKind> kinds;
    for (const MotionCommand& command : commands)
        kinds.push_back(command.kind);
    EXPECT_EQ(kinds, (std::vector{CommandKind::move, CommandKind::lockon, CommandKind::rotate, CommandKind::spin,
                                  CommandKind::faceUp, CommandKind::genSet}));
    // Frame -5 is raised to 0.
    EXPECT_EQ(commands[0].frame, 0);
    // The two drots texts are composed into one fixed rotation, as readFixedRotations does for
    // rots.
    EXPECT_TRUE(commands[3].rotation.fixed);
    EXPECT_EQ(commands[5].frame, 7);
    EXPECT_EQ(commands[5].binds.size(), 1u);
}

TEST(AbBulletMath, PatternsTurnForwardOntoTheirDirections)
{
    const ab::SpreadPatterns patterns;
    const size_t sizes[] = {4, 6, 8, 20, 12};
    // Pattern p has sizes[p] rotations, for the five patterns "r1" to "r5".
    for (int32_t p = 0; p < ab::PATTERN_COUNT; ++p)
        EXPECT_EQ(patterns.rotations(p).size(), sizes[p]);
    // Pattern 1's six rotations turn +z onto these directions, in this order.
    const LVec3 axes[] = {{0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (size_t i = 0; i < 6; ++i) {
        const LVec3 turned = ab::rotate({0, 0, 1}, patterns.rotations(1)[i]);
        ExpectVector(turned, axes[i].x, axes[i].y, axes[i].z);
    }
    // +z turns not at all; the last direction of "r1" normalises to +y.
    ExpectIdentity(patterns.rotations(1)[5]);
    ExpectVector(ab::rotate({0, 0, 1}, patterns.rotations(0)[3]), 0, 1, 0);
}

TEST(AbBulletMath, DegenerateInputGivesNoNaN)
{
    ExpectIdentity(ab::axisRotation({0, 0, 0}, 1.0f));
    // The vectors are slightly longer than 1, yet the results are exactly 0 and close to pi rather
    // than NaN.
    EXPECT_EQ(ab::angleBetween({0, 0, 1}, {0, 0, 1.0000001f}), 0.0f);
    EXPECT_NEAR(ab::angleBetween({0, 0, 1}, {0, 0, -1.0000001f}), 3.1415927f, 1e-6f);
    // Angles wrap into 0 to 2π: -1 becomes 2π - 1, NaN becomes 0, and even 3e38 ends up at most
    // 2π.
    EXPECT_FLOAT_EQ(ab::wrapRadians(-1.0f), ab::TWO_PI_F - 1.0f);
    EXPECT_EQ(ab::wrapRadians(NAN), 0.0f);
    EXPECT_LE(ab::wrapRadians(3e38f), ab::TWO_PI_F);
}

} // namespace
