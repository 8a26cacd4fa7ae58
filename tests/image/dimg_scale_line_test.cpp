// The one-dimensional scalers: worked numbers along rows and along columns,
// the kinds' unpack and pack, and long lines whose accumulated positions
// drift past the end, on rows followed by poisoned guards.
#include "guarded_image.h"

#include "image/dbtl/dimage.h"
#include "image/dimg_scale_h.h"
#include "image/dimg_scale_v.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using Line = std::vector<std::uint8_t>;

// Fills every channel of pixel i of a DIMG_RGBA8888 line with values[i].
void FillGrey(GuardedImage& image, const Line& values, bool alongRow)
{
    // Along a row, pixel i starts i × 4 bytes into row 0. Along a column, it is the first pixel of
    // row i, so the image is one pixel wide and Row supplies the pitch.
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint8_t* p = alongRow ? image.Row(0) + i * 4 : image.Row(static_cast<std::uint32_t>(i));
        p[0] = p[1] = p[2] = p[3] = values[i];
    }
}

// Reads channel `channel` of every pixel of a DIMG_RGBA8888 line.
Line ReadChannel(GuardedImage& image, std::uint32_t length, bool alongRow, int channel)
{
    Line out;
    for (std::uint32_t i = 0; i < length; ++i) {
        // std::size_t{i} widens before the multiply, so the byte offset is computed in size_t
        // rather than 32 bits.
        const std::uint8_t* p = alongRow ? image.Row(0) + std::size_t{i} * 4 : image.Row(i);
        out.push_back(p[channel]);
    }
    return out;
}

// Scales a grey line with the horizontal form (alongRow) or the vertical one,
// choosing enlargement or reduction as the resampler does, and checks that
// all four channels agree before returning them.
Line ScaleGrey(const Line& values, std::uint32_t newLength, bool alongRow)
{
    // A fixed seed gives both images the same random contents on every run.
    std::mt19937 random(7);
    const auto oldLength = static_cast<std::uint32_t>(values.size());
    GuardedImage src(DIMG_RGBA8888, alongRow ? oldLength : 1, alongRow ? 1 : oldLength, random);
    GuardedImage dst(DIMG_RGBA8888, alongRow ? newLength : 1, alongRow ? 1 : newLength, random);
    FillGrey(src, values, alongRow);
    // The source is filled before Poison, and the destination is unpoisoned before its guards and
    // pixels are read. While the scaler runs, the guards after each row stay poisoned.
    src.Poison();
    dst.Poison();
    std::uint8_t* d = dst.Image().LockTop();
    const std::uint8_t* s = src.Image().LockTop();
    // Equal lengths take the enlarging form. For example, {5, 6, 7} to 3 passes through
    // DimgEnlargeH unchanged.
    if (alongRow && newLength >= oldLength) {
        DimgEnlargeH<DIMG_RGBA8888>(d, dst.Image(), newLength, s, src.Image(), oldLength, 1);
    } else if (alongRow) {
        DimgShrinkH<DIMG_RGBA8888>(d, dst.Image(), newLength, s, src.Image(), oldLength, 1);
    } else if (newLength >= oldLength) {
        DimgEnlargeV<DIMG_RGBA8888>(d, dst.Image(), newLength, s, src.Image(), oldLength, 1);
    } else {
        DimgShrinkV<DIMG_RGBA8888>(d, dst.Image(), newLength, s, src.Image(), oldLength, 1);
    }
    dst.Unpoison();
    EXPECT_TRUE(dst.GuardsIntact());
    const Line result = ReadChannel(dst, newLength, alongRow, 0);
    // FillGrey gave all four channels the same value, so any channel that differs from channel 0
    // shows that the scaler treats some channel, alpha included, on its own.
    for (int channel = 1; channel < 4; ++channel) {
        EXPECT_EQ(ReadChannel(dst, newLength, alongRow, channel), result) << "channel " << channel;
    }
    return result;
}

Line Constant(std::size_t length, std::uint8_t value) { return Line(length, value); }

TEST(DimgScaleLine, WorkedNumbersAlongRowsAndColumns)
{
    struct Case {
        Line in;
        std::uint32_t newLength;
        Line out;
    };
    // Enlarging 2 to 3 puts the middle sample two thirds of the way along: 255 × 43690 / 65536 =
    // 169.99 floors to 169. Going down, 255 − 169.99 = 85.01 floors to 85. For 2 to 4, the last
    // position passes sample 1 and is held at 255. Reducing 8 to 4 averages pairs, so (70 + 81) /
    // 2 = 75.5 becomes 75, and 4 to 1 gives 13 / 4 = 3.25, so 3.
    const Case cases[] = {
        {{0, 255}, 3, {0, 169, 255}},
        {{255, 0}, 3, {255, 85, 0}},
        {{0, 255}, 4, {0, 127, 255, 255}},
        {{77}, 5, {77, 77, 77, 77, 77}},
        {{5, 6, 7}, 3, {5, 6, 7}},
        {{255, 255, 255}, 2, {254, 254}},
        {{10, 20, 30, 40, 50, 60, 70, 81}, 4, {15, 35, 55, 75}},
        {{1, 2, 3, 7}, 1, {3}},
        {{200, 0, 100}, 1, {100}},
    };
    for (const Case& c : cases) {
        for (const bool alongRow : {true, false}) {
            EXPECT_EQ(ScaleGrey(c.in, c.newLength, alongRow), c.out)
                << c.in.size() << " -> " << c.newLength << (alongRow ? " along a row" : " along a column");
        }
    }
}

TEST(DimgScaleLine, InterpolationRoundsTowardsMinusInfinity)
{
    // 1 − 1/65536 and 65535/65536 both fall to 0, so results are floored whether the line rises or
    // falls.
    EXPECT_EQ(DimgLerp(1, 0, 1), 0u);
    EXPECT_EQ(DimgLerp(0, 1, 65535), 0u);
    EXPECT_EQ(DimgLerp(0, 255, 43690), 169u);
    EXPECT_EQ(DimgLerp(255, 0, 43690), 85u);
}

TEST(DimgScaleLine, BoxTablesOfThreeToTwo)
{
    const DimgBoxTable boxes(3, 2);
    // Average(382) gives 254 because 382 × 256 / 384 = 254.67 is floored. Three white samples
    // reduced to two therefore leave 254, not 255.
    EXPECT_EQ(boxes.Divisor(), 384u);
    EXPECT_EQ(boxes.First(0), 0u);
    EXPECT_EQ(boxes.First(1), 1u);
    EXPECT_EQ(boxes.First(2), 2u);
    EXPECT_EQ(boxes.Weight(0), 0u);
    EXPECT_EQ(boxes.Weight(1), 128u);
    EXPECT_EQ(boxes.Weight(2), 256u);
    EXPECT_EQ(boxes.Average(382), 254u);
}

TEST(DimgScaleLine, AverageDividesExactlyAtEveryQuotientBoundary)
{
    for (const auto& [oldLength, newLength] : {std::pair{3u, 2u}, {4096u, 3000u}, {65535u, 1u}, {65535u, 65534u},
                                                {300u, 256u}, {7u, 3u}}) {
        const DimgBoxTable boxes(oldLength, newLength);
        const std::uint64_t t = boxes.Divisor();
        // Boundary is the floored total for each quotient q. The totals two below to two above it
        // must give min(255, total × 256 / t). For t = 384 and q = 255, the boundary is 382, and
        // total 384 gives 256, which must be capped at 255.
        for (std::uint64_t q = 0; q <= 256; ++q) {
            const std::uint64_t boundary = q * t / 256;
            for (std::uint64_t total = boundary > 2 ? boundary - 2 : 0; total <= boundary + 2; ++total) {
                const std::uint64_t expected = std::min<std::uint64_t>(255, total * 256 / t);
                EXPECT_EQ(boxes.Average(static_cast<std::uint32_t>(total)), expected) << t << " " << total;
            }
        }
    }
}

TEST(DimgScaleLine, ReductionOfWhiteNeverWrapsTheLastSample)
{
    // 104 samples reduced to 75: drift makes the final box total 256 x t / 256.
    EXPECT_EQ(ScaleGrey(Constant(104, 255), 75, true).back(), 255);
    EXPECT_EQ(ScaleGrey(Constant(104, 255), 75, false).back(), 255);
    // Every reduction of white from lengths 2 to 160 along a row must keep every output sample at
    // 250 or above. ASSERT stops at the first failing pair.
    for (std::uint32_t oldLength = 2; oldLength <= 160; ++oldLength) {
        for (std::uint32_t newLength = 1; newLength < oldLength; ++newLength) {
            for (const std::uint8_t sample : ScaleGrey(Constant(oldLength, 255), newLength, true)) {
                ASSERT_GE(sample, 250) << oldLength << " -> " << newLength;
            }
        }
    }
}

TEST(DimgScaleLine, DriftPastTheLastSampleIsHeldThere)
{
    Line ramp(10426);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<std::uint8_t>(i * 7);
    }
    ramp.back() = 255;
    for (const bool alongRow : {true, false}) {
        // The last box starts beyond the line; it is held on the last sample,
        // which then counts twice and saturates.
        const Line reduced = ScaleGrey(ramp, 9779, alongRow);
        EXPECT_EQ(reduced.back(), 255);
        // Output 16000 of 16003 sits near 16000 × 1000 / 16003 ≈ 999.8, beyond the last sample
        // 999. It and the final output are held at that sample.
        const Line shortRamp(ramp.begin(), ramp.begin() + 1000);
        const Line enlarged = ScaleGrey(shortRamp, 16003, alongRow);
        EXPECT_EQ(enlarged.back(), shortRamp.back());
        EXPECT_EQ(enlarged[16000], shortRamp.back());
    }
}

TEST(DimgScaleLine, ZeroNewLengthWritesNothing)
{
    std::mt19937 random(3);
    GuardedImage src(DIMG_RGBA8888, 4, 4, random);
    GuardedImage dst(DIMG_RGBA8888, 2, 2, random);
    // The destination's bytes are copied before the calls. Each scaling form given a new length of
    // 0 must leave all of them unchanged.
    const std::vector<std::uint8_t> before(dst.Bytes(), dst.Bytes() + dst.Size());
    std::uint8_t* d = dst.Image().LockTop();
    const std::uint8_t* s = src.Image().LockTop();
    DimgShrinkH<DIMG_RGBA8888>(d, dst.Image(), 0, s, src.Image(), 4, 4);
    DimgEnlargeH<DIMG_RGBA8888>(d, dst.Image(), 0, s, src.Image(), 4, 4);
    DimgShrinkV<DIMG_RGBA8888>(d, dst.Image(), 0, s, src.Image(), 4, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(dst.Bytes(), dst.Bytes() + dst.Size()), before);
}

TEST(DimgScaleLine, HorizontalFormsUnpackTheSourceKind)
{
    dbtl::DImage src;
    dbtl::DImage work;
    ASSERT_TRUE(src.Create(2, 1, DIMG_ARGB4444));
    ASSERT_TRUE(work.Create(2, 1, DIMG_RGBA8888));
    // Opaque white and an opaque red of 15.
    src.LockTop()[0] = 0xFF;
    src.LockTop()[1] = 0xFF;
    src.LockTop()[2] = 0x00;
    src.LockTop()[3] = 0xFF;
    // Equal lengths only unpack. A 4444 nibble of 15 becomes 240, a shift by four, so alpha and
    // white reach 240, not 255.
    DimgEnlargeH<DIMG_ARGB4444>(work.LockTop(), work, 2, src.LockTop(), src, 2, 1);
    const std::uint8_t* w = work.LockTop();
    EXPECT_EQ((Line{w, w + 8}), (Line{240, 240, 240, 240, 240, 0, 0, 240}));

    dbtl::DImage words;
    ASSERT_TRUE(words.Create(2, 1, DIMG_ARGB1555));
    // Opaque red 31, then transparent black.
    words.LockTop()[0] = 0x00;
    words.LockTop()[1] = 0xFC;
    words.LockTop()[2] = 0x00;
    words.LockTop()[3] = 0x00;
    dbtl::DImage wide;
    ASSERT_TRUE(wide.Create(3, 1, DIMG_RGBA8888));
    // The word 0xFC00 unpacks as red 31, giving 248, with alpha 255. The middle of three takes
    // weight 43690: 248 − 165.3 floors to 82, and 255 falls to 85 as in the lerp test.
    DimgEnlargeH<DIMG_ARGB1555>(wide.LockTop(), wide, 3, words.LockTop(), words, 2, 1);
    const std::uint8_t* p = wide.LockTop();
    EXPECT_EQ((Line{p, p + 12}), (Line{248, 0, 0, 255, 82, 0, 0, 85, 0, 0, 0, 0}));
}

TEST(DimgScaleLine, SourcesWithoutAlphaEnterOpaqueAndCanLeaveAt254)
{
    dbtl::DImage src;
    dbtl::DImage work;
    ASSERT_TRUE(src.Create(3, 1, DIMG_RGB888));
    ASSERT_TRUE(work.Create(2, 1, DIMG_RGBA8888));
    for (int i = 0; i < 9; ++i) {
        src.LockTop()[i] = 255;
    }
    // RGB888 has no alpha, so it enters at 255. Three opaque samples reduced to two then leave
    // alpha 254, as in the box table.
    DimgShrinkH<DIMG_RGB888>(work.LockTop(), work, 2, src.LockTop(), src, 3, 1);
    EXPECT_EQ(work.LockTop()[3], 254);
    EXPECT_EQ(work.LockTop()[7], 254);
}

TEST(DimgScaleLine, VerticalFormsPackTheDestinationKind)
{
    dbtl::DImage work;
    ASSERT_TRUE(work.Create(1, 2, DIMG_RGBA8888));
    const std::uint8_t top[4] = {0, 0, 0, 0};
    const std::uint8_t bottom[4] = {255, 255, 255, 255};
    std::copy(top, top + 4, work.GetPixelPtr(0, 0));
    std::copy(bottom, bottom + 4, work.GetPixelPtr(0, 1));

    // Alphas 0, 169, 255: 1-bit alpha is set from 128 upwards.
    dbtl::DImage words;
    ASSERT_TRUE(words.Create(1, 3, DIMG_ARGB1555));
    // Each channel enlarges to 0, 169 and 255. Then 169 >> 3 = 21 fills each 5-bit field, and
    // alpha 169 sets bit 15, giving 1 10101 10101 10101, or 0xD6B5.
    DimgEnlargeV<DIMG_ARGB1555>(words.LockTop(), words, 3, work.LockTop(), work, 2, 1);
    EXPECT_EQ(dimg_detail::LoadWord(words.GetPixelPtr(0, 0)), 0x0000u);
    EXPECT_EQ(dimg_detail::LoadWord(words.GetPixelPtr(0, 1)), 0xD6B5u);
    EXPECT_EQ(dimg_detail::LoadWord(words.GetPixelPtr(0, 2)), 0xFFFFu);

    // Green keeps five bits and bit 5 is written as 0.
    dbtl::DImage plain;
    ASSERT_TRUE(plain.Create(1, 3, DIMG_RGB565));
    // 255 packs to 31 in each 5-bit field, with bit 5 left 0: 11111 11111 0 11111, or 0xFFDF.
    DimgEnlargeV<DIMG_RGB565>(plain.LockTop(), plain, 3, work.LockTop(), work, 2, 1);
    EXPECT_EQ(dimg_detail::LoadWord(plain.GetPixelPtr(0, 2)), 0xFFDFu);

    dbtl::DImage bgra;
    ASSERT_TRUE(bgra.Create(1, 1, DIMG_BGRA8888));
    std::uint8_t* pixel = work.GetPixelPtr(0, 1);
    pixel[0] = 10;
    pixel[1] = 20;
    pixel[2] = 30;
    pixel[3] = 40;
    // Averaging (0, 0, 0, 0) with (10, 20, 30, 40) gives RGBA (5, 10, 15, 20), which BGRA stores
    // with R and B swapped.
    DimgShrinkV<DIMG_BGRA8888>(bgra.LockTop(), bgra, 1, work.LockTop(), work, 2, 1);
    EXPECT_EQ((Line{bgra.LockTop(), bgra.LockTop() + 4}), (Line{15, 10, 5, 20}));
}

} // namespace
