// Parameter tables: growth, definitions, the clamping rule and conditions.
#include "battle/rules/ab_parameters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// grow never shrinks: counts at or below the current one succeed and change nothing, while a count
// above MAX_PARAMETER_COUNT fails and leaves the table as it was.
TEST(AbParameters, TablesOnlyGrowAndRefuseHugeCounts)
{
    ab::ParameterTable table;
    ASSERT_TRUE(table.grow(3));
    table.define(2, 0, 100, 7);
    table[2].store(40);
    ASSERT_TRUE(table.setConditions(2, {0, 1}, 5));

    // 2 and -4 are both below the current 3, so both succeed with the count unchanged.
    EXPECT_TRUE(table.grow(2));
    EXPECT_TRUE(table.grow(-4));
    EXPECT_EQ(table.count(), 3u);
    EXPECT_FALSE(table.grow(ab::MAX_PARAMETER_COUNT + 1));
    EXPECT_EQ(table.count(), 3u);
    ASSERT_TRUE(table.grow(5));
    EXPECT_EQ(table.count(), 5u);
    // Old records move in with their conditions; new ones are zero.
    EXPECT_EQ(table[2].value, 40);
    EXPECT_EQ(table[2].flags, 7);
    EXPECT_EQ(table[2].conditions, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(table[4].value, 0);
    EXPECT_EQ(table[4].range, 0.0f);
    // Exactly the maximum is accepted, giving 65536 records.
    EXPECT_TRUE(table.grow(ab::MAX_PARAMETER_COUNT));
    EXPECT_EQ(table.count(), 65536u);

    std::vector<ab::ParameterDefine> defines;
    // growParameterList refuses the same count above the maximum.
    EXPECT_FALSE(ab::growParameterList(defines, ab::MAX_PARAMETER_COUNT + 1));
    EXPECT_TRUE(ab::growParameterList(defines, 2));
    EXPECT_EQ(defines.size(), 2u);
}

TEST(AbParameters, StoresClampOnlyWhileTheBoundsDiffer)
{
    // 2^40 lies beyond int32, to show that an unclamped store still saturates to the int32 limits.
    constexpr int64_t kHuge = int64_t{1} << 40;
    // Each case sets the bounds, stores a 64-bit value and expects the result. With min == max the
    // range is 0, and store only saturates, so -2^40 gives INT32_MIN. With inverted bounds 10..5,
    // min is tested first: 7 < 10 gives 10, while 20 is not below 10 and is then cut to 5.
    struct {
        int32_t min;
        int32_t max;
        int64_t stored;
        int32_t value;
    } const cases[] = {
        {0, 100, 500, 100},
        {0, 100, -3, 0},
        {0, 100, 55, 55},
        {7, 7, 500, 500},      // min == max: range 0, unclamped
        {7, 7, -kHuge, std::numeric_limits<int32_t>::min()},
        {0, 0, kHuge, std::numeric_limits<int32_t>::max()},
        {10, 5, 7, 10},        // inverted bounds: below min first
        {10, 5, 20, 5},
    };
    for (const auto& c : cases) {
        ab::ParameterRecord record;
        record.setRange(c.min, c.max);
        record.store(c.stored);
        EXPECT_EQ(record.value, c.value) << c.min << ".." << c.max << " <- " << c.stored;
    }
    // The range is max - min as a float: 2147483647 - (-2147483648) = 4294967295, which rounds to
    // 4294967296.0f.
    ab::ParameterRecord wide;
    wide.setRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(wide.range, 4294967296.0f);
}

TEST(AbParameters, DefiningClampsTheCurrentValue)
{
    ab::ParameterTable table;
    table.grow(2);
    table[0].store(500);
    // define applies the new bounds to the value already stored, cutting 500 to 100.
    table.define(0, 0, 100, 1);
    EXPECT_EQ(table[0].value, 100);
    table[1].store(500);
    // Equal bounds set the range to 0, so the stored 500 stays.
    table.define(1, 3, 3, 0);
    EXPECT_EQ(table[1].value, 500);
    EXPECT_EQ(table[1].range, 0.0f);
}

TEST(AbParameters, ConditionsNameRecordsOfTheTable)
{
    ab::ParameterTable table;
    table.grow(3);
    // A condition naming index 3 (past the three records) or -1 is refused, and the record keeps
    // its empty list.
    EXPECT_FALSE(table.setConditions(0, {1, 3}, 9));
    EXPECT_FALSE(table.setConditions(0, {-1}, 9));
    EXPECT_TRUE(table[0].conditions.empty());

    // A record is blocked once the sum of its condition records' values reaches the limit: 4 + 5 =
    // 9 is below 10, while 4 + 6 = 10 blocks.
    ASSERT_TRUE(table.setConditions(0, {1, 2}, 10));
    table[1].store(4);
    table[2].store(5);
    EXPECT_FALSE(table.isBlocked(table[0])); // 9 < 10
    table[2].store(6);
    EXPECT_TRUE(table.isBlocked(table[0]));
    // Sums do not wrap.
    table[1].store(std::numeric_limits<int32_t>::max());
    table[2].store(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(table.isBlocked(table[0]));

    // An empty list clears both the conditions and the limit, and a record without conditions is
    // never blocked.
    ASSERT_TRUE(table.setConditions(0, {}, 10));
    EXPECT_TRUE(table[0].conditions.empty());
    EXPECT_EQ(table[0].conditionLimit, 0);
    EXPECT_FALSE(table.isBlocked(table[0]));
}

TEST(AbParameters, PlayerTablesFromDefinitions)
{
    ab::ParameterTable table;
    table.grow(9);
    // Each definition is {value, min, max, flags}, and the table is rebuilt to exactly three
    // records: 150 is clamped to 100, -5 stays under the equal bounds 0..0, and the third record's
    // range is 30 - 10 = 20.
    table.buildFrom({{150, 0, 100, 3}, {-5, 0, 0, 0}, {20, 10, 30, 0}});
    ASSERT_EQ(table.count(), 3u);
    EXPECT_EQ(table[0].value, 100);
    EXPECT_EQ(table[0].flags, 3);
    EXPECT_EQ(table[1].value, -5);
    EXPECT_EQ(table[2].value, 20);
    EXPECT_EQ(table[2].min, 10);
    EXPECT_EQ(table[2].range, 20.0f);
}

} // namespace
