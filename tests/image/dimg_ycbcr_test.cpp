/*
 * Checks the fixed-point YCbCr tables and the conversions built on them. The first test rebuilds
 * each table at run time from its single-precision coefficient and bias and compares it entry by
 * entry. The others trace known colours forward and back, and show that a pass through RGB can
 * move a value by one step.
 */
#include "image/dimg_convert.h"
#include "image/dimg_ycbcr.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace {

// The same tables computed at run time: single-precision product, then the
// processor's round to nearest even.
std::array<std::int32_t, 256> RuntimeTable(float coefficient, int bias)
{
    // Reading the coefficient through a volatile forces a run-time read, so the compiler cannot
    // fold the product at compile time and it is computed in float.
    volatile float c = coefficient;
    std::array<std::int32_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const float product = static_cast<float>(i - bias) * c;
        // std::nearbyint uses the current rounding mode, which is round to nearest even by
        // default.
        table[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::nearbyint(product));
    }
    return table;
}

TEST(DimgYCbCr, TablesMatchSinglePrecisionProductsRoundedToEven)
{
    EXPECT_TRUE(_DimgInitYCbCrTable());
    const DimgYCbCrTables& t = kDimgYCbCr;
    struct Case {
        const DimgYCbCrTables::Table* table;
        float coefficient;
        int bias;
    };
    const Case cases[] = {
        {&t.yR, 38.272f, 0},      {&t.yG, 75.136f, 0},       {&t.yB, 14.592f, 0},       {&t.crR, 64.0f, 0},
        {&t.crG, -53.59232f, 0},  {&t.crB, -10.40768f, 0},   {&t.cbR, -21.59872f, 0},   {&t.cbG, -42.40128f, 0},
        {&t.cbB, 64.0f, 0},       {&t.rCr, 1.402f, 128},     {&t.gCr, -91.40992f, 128}, {&t.gCb, -44.04992f, 128},
        {&t.bCb, 1.772f, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(*c.table, RuntimeTable(c.coefficient, c.bias)) << c.coefficient;
    }
    // The two exact ties, which only single precision produces.
    EXPECT_EQ(t.bCb[3], -222);
    EXPECT_EQ(t.bCb[253], 222);
}

TEST(DimgYCbCr, WorkedValues)
{
    struct Case {
        std::uint8_t r, g, b, y, cr, cb;
    };
    const Case forward[] = {
        {255, 255, 255, 255, 128, 128},
        {0, 0, 0, 0, 128, 128},
        {255, 0, 0, 76, 255, 84},
    };
    for (const Case& c : forward) {
        EXPECT_EQ(DimgCalcY(c.r, c.g, c.b), c.y);
        EXPECT_EQ(DimgCalcCr(c.r, c.g, c.b), c.cr);
        EXPECT_EQ(DimgCalcCb(c.r, c.g, c.b), c.cb);
    }
    const std::uint8_t red[3] = {76, 255, 84};
    // Red does not come back whole: its Y, Cr and Cb of 76, 255 and 84 give R 254.
    EXPECT_EQ(DimgCalcR(red), 254);
    // DimgCalcG takes the same three values as the array, but in a different order.
    EXPECT_EQ(DimgCalcG(255, 84, 76), 0);
    EXPECT_EQ(DimgCalcB(red), 0);
    const std::uint8_t zero[3] = {0, 0, 0};
    EXPECT_EQ(DimgCalcR(zero), 0);
    EXPECT_EQ(DimgCalcG(0, 0, 0), 135);
    EXPECT_EQ(DimgCalcB(zero), 0);
}

TEST(DimgYCbCr, PixelRoundTripIsNotACopy)
{
    const std::uint8_t source[3] = {76, 255, 84};
    std::uint8_t out[3] = {};
    // Converting to the same format still goes through RGB, so 76 and 84 come back as 75 and 85.
    DimgConvertPixel<DIMG_YCRCB888, DIMG_YCRCB888>(out, source);
    EXPECT_EQ(out[0], 75);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 85);

    std::uint8_t rgba[4] = {};
    DimgConvertPixel<DIMG_RGBA8888, DIMG_YCRCB888>(rgba, source);
    EXPECT_EQ(rgba[0], 254);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 255);
}

} // namespace
