/*
 * Tests the sine table filled by DMathInitSinTable, the DMathSin and DMathCos lookups, and
 * DMathFastSqrt's relative error against std::sqrt. Entries 1024 and 3072 being 1 and -1 put a
 * full turn at 4096 steps, and entry 5119 shows the table runs 1024 entries past a full turn.
 */
#include "base/dbtl/dmath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class DMathTest : public ::testing::Test {
protected:
    // The table is filled once for the suite, before any test reads it.
    static void SetUpTestSuite() { dbtl::DMathInitSinTable(); }
};

TEST_F(DMathTest, SineTableEntries)
{
    EXPECT_EQ(dbtl::DMathSinTable[0], 0.0f);
    EXPECT_EQ(dbtl::DMathSinTable[1024], 1.0f);
    EXPECT_NEAR(dbtl::DMathSinTable[2048], 0.0f, 1e-7f);
    EXPECT_EQ(dbtl::DMathSinTable[3072], -1.0f);
    EXPECT_EQ(dbtl::DMathSinTable[5119], dbtl::DMathSinTable[1023]);
    EXPECT_FLOAT_EQ(dbtl::DMathSinTable[512], std::sqrt(0.5f));
    EXPECT_EQ(dbtl::DMathCos(0), 1.0f);
    // 4096 + 1024 wraps to a quarter turn, where the sine is 1.
    EXPECT_EQ(dbtl::DMathSin(4096 + 1024), 1.0f);
    // A negative angle of a quarter turn gives a cosine of 0.
    EXPECT_NEAR(dbtl::DMathCos(-1024), 0.0f, 1e-7f);
}

TEST_F(DMathTest, FastSquareRoot)
{
    EXPECT_EQ(dbtl::DMathFastSqrt(1.0f), 1.0f);
    EXPECT_EQ(dbtl::DMathFastSqrt(4.0f), 2.0f);
    EXPECT_EQ(dbtl::DMathFastSqrt(16.0f), 4.0f);
    // The tolerance is 1/32768 for 2 and 1/16384 for the other inputs.
    EXPECT_NEAR(dbtl::DMathFastSqrt(2.0f) / std::sqrt(2.0f), 1.0f, 1.0f / 32768);
    for (float x : {0.001f, 0.7f, 3.0f, 123.456f, 1e6f})
        EXPECT_NEAR(dbtl::DMathFastSqrt(x) / std::sqrt(x), 1.0f, 1.0f / 16384) << x;
}

} // namespace
