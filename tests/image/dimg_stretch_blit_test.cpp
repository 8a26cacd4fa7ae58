// The filtered stretch transfer and the two-dimensional resampler behind it:
// every pair of kinds against the reference filters and the pixel oracle, on
// rows followed by poisoned guards, and the worked cases.
#include "filter_oracle.h"
#include "guarded_image.h"
#include "pixel_oracle.h"
#include "scaled_blit_checks.h"

#include "image/dimg_resample.h"
#include "image/dimg_stretch_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// DimgStretchBlit of whole images against the reference, guards included.
void CheckResampledCell(int dstKind, int srcKind, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                        std::uint32_t sh, std::mt19937& random)
{
    CheckAgainstReference(DimgStretchBlit, filter_oracle::Resample, dstKind, srcKind, dw, dh, sw, sh, random);
}

TEST(DimgStretchBlit, EveryPairResamplesLikeTheReference)
{
    // Both axes shrinking, both growing, one axis kept while the other
    // changes, and a mixed pair.
    CheckEveryPairAgainstReference(
        DimgStretchBlit, filter_oracle::Resample,
        {{3, 4, 7, 9}, {9, 7, 4, 3}, {6, 9, 6, 4}, {5, 6, 11, 6}, {13, 3, 5, 8}, {1, 1, 5, 3}}, 11);
}

TEST(DimgStretchBlit, LargerImagesMatchTheReference)
{
    std::mt19937 random(5);
    CheckResampledCell(DIMG_BGRA8888, DIMG_BGRA8888, 256, 256, 256, 200, random);
    CheckResampledCell(DIMG_RGB565, DIMG_RGBA8888, 61, 77, 300, 190, random);
    CheckResampledCell(DIMG_ARGB4444, DIMG_YCRCB888, 200, 30, 33, 170, random);
    // Wide destinations are made in many bands of rows.
    CheckResampledCell(DIMG_BGRA8888, DIMG_BGRA8888, 1000, 150, 1500, 400, random);
    CheckResampledCell(DIMG_RGB888, DIMG_ARGB1555, 1000, 400, 700, 150, random);
    CheckResampledCell(DIMG_RGBA8888, DIMG_RGB565, 2000, 100, 2000, 37, random);
    CheckResampledCell(DIMG_YCRCB888, DIMG_BGR888, 3001, 70, 2500, 221, random);
}

TEST(DimgStretchBlit, EqualSizesConvertEveryCellLikeThePlainTransfer)
{
    CheckEqualSizesConvertLikeThePlainTransfer(DimgStretchBlit, 5, 3);
}

TEST(DimgStretchBlit, WorkedResamples)
{
    // Transparent black and opaque white halve to 127 everywhere: colour is
    // not weighted by alpha.
    dbtl::DImage pair;
    dbtl::DImage one;
    ASSERT_TRUE(pair.Create(2, 1, DIMG_RGBA8888));
    ASSERT_TRUE(one.Create(1, 1, DIMG_RGBA8888));
    std::fill(pair.LockTop(), pair.LockTop() + 4, 0);
    std::fill(pair.LockTop() + 4, pair.LockTop() + 8, 255);
    DimgStretchBlit(one, 1, 1, pair, 2, 1);
    EXPECT_EQ(Bytes(one.LockTop(), one.LockTop() + 4), (Bytes{127, 127, 127, 127}));

    // Opaque 4444 enters as alpha 240.
    dbtl::DImage nibbles;
    dbtl::DImage wide;
    ASSERT_TRUE(nibbles.Create(2, 2, DIMG_ARGB4444));
    ASSERT_TRUE(wide.Create(3, 3, DIMG_RGBA8888));
    for (int y = 0; y < 2; ++y) {
        std::fill(nibbles.GetPixelPtr(0, y), nibbles.GetPixelPtr(0, y) + 4, 0xFF);
    }
    DimgStretchBlit(wide, 3, 3, nibbles, 2, 2);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(wide.GetPixelPtr(x, y)[3], 240);
        }
    }
}

TEST(DimgStretchBlit, Rgb565KeepsFiveBitsOfGreen)
{
    std::mt19937 random(4);
    dbtl::DImage src;
    dbtl::DImage dst;
    ASSERT_TRUE(src.Create(6, 5, DIMG_RGB565));
    ASSERT_TRUE(dst.Create(4, 7, DIMG_RGB565));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            src.GetPixelPtr(x, y)[0] = static_cast<std::uint8_t>(random() | 0x20);
            src.GetPixelPtr(x, y)[1] = static_cast<std::uint8_t>(random());
        }
    }
    DimgStretchBlit(dst, 4, 7, src, 6, 5);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(dst.GetPixelPtr(x, y)[0] & 0x20, 0) << x << "," << y;
        }
    }
}

TEST(DimgStretchBlit, YCbCrPassesThroughRgbAlongAKeptAxis)
{
    dbtl::DImage src;
    dbtl::DImage dst;
    ASSERT_TRUE(src.Create(3, 1, DIMG_YCRCB888));
    ASSERT_TRUE(dst.Create(3, 2, DIMG_YCRCB888));
    const Bytes pixels = {200, 40, 220, 16, 128, 128, 90, 250, 3};
    std::copy(pixels.begin(), pixels.end(), src.LockTop());
    DimgStretchBlit(dst, 3, 2, src, 3, 1);
    bool changed = false;
    for (int x = 0; x < 3; ++x) {
        std::uint8_t expected[3];
        oracle::Write(DIMG_YCRCB888, expected, oracle::Read(DIMG_YCRCB888, src.GetPixelPtr(x, 0)));
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(Bytes(dst.GetPixelPtr(x, y), dst.GetPixelPtr(x, y) + 3), Bytes(expected, expected + 3));
        }
        changed = changed || !std::equal(expected, expected + 3, src.GetPixelPtr(x, 0));
    }
    EXPECT_TRUE(changed);
}

TEST(DimgStretchBlit, RgbIntoBgraIsOpaqueWhenEnlargedAndNearlySoWhenReduced)
{
    dbtl::DImage src;
    ASSERT_TRUE(src.Create(300, 300, DIMG_RGB888));
    std::mt19937 random(9);
    for (int y = 0; y < 300; ++y) {
        for (int i = 0; i < 900; ++i) {
            src.GetPixelPtr(0, y)[i] = static_cast<std::uint8_t>(random());
        }
    }
    dbtl::DImage big;
    ASSERT_TRUE(big.Create(301, 333, DIMG_BGRA8888));
    DimgStretchBlit(big, 301, 333, src, 300, 300);
    dbtl::DImage small;
    ASSERT_TRUE(small.Create(256, 256, DIMG_BGRA8888));
    DimgStretchBlit(small, 256, 256, src, 300, 300);
    int lowest = 255;
    int highest = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            lowest = std::min<int>(lowest, small.GetPixelPtr(x, y)[3]);
            highest = std::max<int>(highest, small.GetPixelPtr(x, y)[3]);
        }
    }
    // Every box loses at least one unit to its truncated edges, so opaque
    // rows leave the horizontal pass at 253 or 254 and the columns at 251 to 253.
    EXPECT_EQ(lowest, 251);
    EXPECT_EQ(highest, 253);
    for (int y = 0; y < 333; ++y) {
        for (int x = 0; x < 301; ++x) {
            ASSERT_EQ(big.GetPixelPtr(x, y)[3], 255);
        }
    }
}

TEST(DimgStretchBlit, ClipKeepsTheScale)
{
    std::mt19937 random(8);
    // 200 x 200 asked of a 100 x 100 destination from a 50 x 50 source: the
    // top-left 25 x 25 source pixels cover the whole destination.
    GuardedImage src(DIMG_RGBA8888, 50, 50, random);
    GuardedImage dst(DIMG_BGRA8888, 100, 100, random);
    Bytes expected = Snapshot(dst);
    Bytes source = Snapshot(src);
    filter_oracle::Resample(RectOf(DIMG_BGRA8888, expected, dst, 100, 100), RectOf(DIMG_RGBA8888, source, src, 25, 25));
    src.Poison();
    dst.Poison();
    DimgStretchBlit(dst.Image(), 200, 200, src.Image(), 50, 50);
    dst.Unpoison();
    EXPECT_EQ(Snapshot(dst), expected);

    // 100 wide from 50 wide of a 30-wide source: 60 columns from 30.
    GuardedImage narrow(DIMG_RGB888, 30, 4, random);
    GuardedImage wide(DIMG_RGB888, 120, 4, random);
    expected = Snapshot(wide);
    source = Snapshot(narrow);
    filter_oracle::Resample(RectOf(DIMG_RGB888, expected, wide, 60, 4), RectOf(DIMG_RGB888, source, narrow, 30, 4));
    DimgStretchBlit(wide.Image(), 100, 4, narrow.Image(), 50, 4);
    EXPECT_EQ(Snapshot(wide), expected);
}

TEST(DimgStretchBlit, BottomUpImagesShowTheSamePicture)
{
    CheckBottomUpImagesShowTheSamePicture(
        DimgStretchBlit, DIMG_ARGB1555, DIMG_BGR888,
        {{7, 5, 7, 5}, {9, 4, 5, 7}, {3, 8, 6, 3}, {1500, 90, 1700, 300}, {2100, 95, 1900, 40}});
}

TEST(DimgStretchBlit, KindOutsideTheRangeLocksNothing)
{
    CheckKindOutsideTheRangeLocksNothing(DimgStretchBlit);
}

TEST(DimgResample, ZeroSizesAndAnUnmakeableWorkingImageWriteNothing)
{
    std::mt19937 random(1);
    GuardedImage src(DIMG_RGBA8888, 4, 4, random);
    GuardedImage dst(DIMG_RGBA8888, 4, 4, random);
    const Bytes before = Snapshot(dst);
    src.Poison();
    dst.Poison();
    std::uint8_t* d = dst.Image().LockTop();
    const std::uint8_t* s = src.Image().LockTop();
    for (const auto& [dw, dh, sw, sh] : {std::array<std::uint32_t, 4>{0, 3, 4, 4}, {3, 0, 4, 4}, {3, 3, 0, 4},
                                         {3, 3, 4, 0}, {0, 0, 0, 0}}) {
        DimgResample<DIMG_RGBA8888, DIMG_RGBA8888>(d, dst.Image(), dw, dh, s, src.Image(), sw, sh);
        DimgStretchBlit(dst.Image(), dw, dh, src.Image(), sw, sh);
    }
    dst.Unpoison();
    EXPECT_EQ(Snapshot(dst), before);

    // A 65535-wide destination from a 65535-high source needs a working image
    // of 16 GiB, which Create refuses: the call ends there.
    dbtl::DImage line;
    dbtl::DImage column;
    ASSERT_TRUE(line.Create(65535, 1, DIMG_RGBA8888));
    ASSERT_TRUE(column.Create(1, 65535, DIMG_RGBA8888));
    std::fill(line.LockTop(), line.LockTop() + 65535 * 4, 0x33);
    std::fill(column.LockBuffer(), column.LockBuffer() + std::size_t{column.GetPitch()} * 65535, 0xCC);
    DimgStretchBlit(line, 65535, 1, column, 1, 65535);
    EXPECT_TRUE(std::all_of(line.LockTop(), line.LockTop() + 65535 * 4, [](std::uint8_t b) { return b == 0x33; }));
}

} // namespace
