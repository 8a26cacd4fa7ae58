/*
 * Checks that l3dRandomRange accepts its bounds in either order and maps each 32-bit draw onto the
 * inclusive range by multiplying it by the range width and keeping the top 32 bits. Extreme bounds
 * are included, and a small range is checked to come out roughly uniform.
 */
#include "model/random/l3d_random_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

TEST(RandomRangeTest, BoundsInEitherOrderEachDrawTakesOneWord)
{
    struct Case {
        std::int32_t a, b;
    };
    // The cases cover swapped bounds, a single value, the full int32 range, whose width 2^32 only
    // fits in 64 bits, and ranges touching either end.
    const Case cases[] = {{5, 2}, {2, 5}, {-3, -3}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX - 1}, {INT_MIN, INT_MIN + 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        const std::int64_t lo = std::min(c.a, c.b);
        const std::int64_t hi = std::max(c.a, c.b);
        dbtl::DRandom generator;
        // A second generator in the same default state yields the very word each call consumes, so
        // the expected value can be computed beside it.
        dbtl::DRandom words;
        for (int i = 0; i < 2000; ++i) {
            const std::uint64_t word = words.Next();
            const std::int32_t value = l3dRandomRange(c.a, c.b, generator);
            ASSERT_GE(value, lo);
            ASSERT_LE(value, hi);
            // For example, with word 2^31 on the range 2..5: lo 2 plus (2^31 × 4) >> 32 = 2 + 2 =
            // 4.
            EXPECT_EQ(value, lo + static_cast<std::int64_t>((word * static_cast<std::uint64_t>(hi - lo + 1)) >> 32));
        }
    }
}

TEST(RandomRangeTest, EveryValueOfASmallRangeComesUpAboutAsOften)
{
    dbtl::DRandom generator;
    std::int32_t seen[4] = {};
    // 4000 draws over 4 values average 1000 each, and 800 allows a 20% shortfall.
    for (int i = 0; i < 4000; ++i)
        ++seen[l3dRandomRange(0, 3, generator)];
    for (int count : seen)
        EXPECT_GT(count, 800);
}

} // namespace
