// The mipmap reducers and the mipmap transfer: worked averages, the choice of
// path by sizes, every pair of kinds against the reference, texture chains,
// and rows followed by poisoned guards.
#include "filter_oracle.h"
#include "guarded_image.h"
#include "scaled_blit_checks.h"

#include "image/dimg_mipmap_blit.h"
#include "image/dimg_mipmap_reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Sets pixel i of a guarded image (row-major over its width) from `pixels`.
void Store(GuardedImage& image, std::uint32_t width, const std::vector<Bytes>& pixels)
{
    // Pixel i goes to row i / width and column i % width, at a byte offset scaled by the entry's
    // own size. For example, with width 2, i = 3 lands at row 1, column 1. Every entry must
    // therefore have the kind's pixel size.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint8_t* p = image.Row(static_cast<std::uint32_t>(i / width)) + (i % width) * pixels[i].size();
        std::copy(pixels[i].begin(), pixels[i].end(), p);
    }
}

Bytes Pixel(GuardedImage& image, std::uint32_t x, std::uint32_t y, std::size_t bytes)
{
    const std::uint8_t* p = image.Row(y) + x * bytes;
    return Bytes(p, p + bytes);
}

// Reduces an image given pixel by pixel through DimgMipmapBlit and returns
// the destination's first pixel.
Bytes ReduceToOne(std::uint32_t dstKind, std::uint32_t srcKind, std::uint32_t sw, std::uint32_t sh,
                  const std::vector<Bytes>& pixels)
{
    // A fixed seed makes the destination's untouched bytes and guards repeat between runs.
    std::mt19937 random(1);
    GuardedImage src(srcKind, sw, sh, random);
    GuardedImage dst(dstKind, 1, 1, random);
    Store(src, sw, pixels);
    src.Poison();
    dst.Poison();
    // The whole sw x sh source is reduced into a 1 x 1 destination, so the result is the average
    // of every given pixel.
    DimgMipmapBlit(dst.Image(), 1, 1, src.Image(), sw, sh);
    dst.Unpoison();
    EXPECT_TRUE(dst.GuardsIntact());
    return Pixel(dst, 0, 0, DimgBytesPerPixel(dstKind));
}

// Splits a word low byte first, the order the 16-bit kinds are stored in.
Bytes WordBytes(std::uint32_t w) { return {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)}; }

TEST(DimgMipmapReduce, AlphaReciprocalsDivideExactly)
{
    // Entry 0 is never used as a divisor, so it is expected to hold zero.
    EXPECT_EQ(dimg_detail::kAlphaReciprocals[0], 0u);
    for (std::uint64_t w = 1; w <= dimg_detail::kMaxAlphaTotal; ++w) {
        const std::uint64_t reciprocal = dimg_detail::kAlphaReciprocals[w];
        // Weighted colour totals stay below 256 x w.
        for (std::uint64_t q = 0; q < 256; ++q) {
            ASSERT_EQ((q * w * reciprocal) >> 32, q) << w;
            // These are the lowest and highest totals whose quotient is q. Multiplying by a fixed
            // reciprocal and shifting right is monotone in the total, so passing at both ends
            // covers every total in between, up to 256 x w - 1.
            ASSERT_EQ(((q * w + w - 1) * reciprocal) >> 32, q) << w;
        }
    }
}

TEST(DimgMipmapReduce, WorkedAverages)
{
    struct Case {
        const char* what;
        std::uint32_t dstKind, srcKind, sw, sh;
        std::vector<Bytes> in;
        Bytes out;
    };
    // Colours are means weighted by alpha, rounded down, and alpha is the plain mean, rounded
    // down. In the first case the weights 255 + 0 + 128 + 64 = 447 give alpha 447 / 4 = 111 and
    // blue (10 x 255 + 40 x 128) / 447 = 7670 / 447 = 17. In the 1555 cases a mean alpha of 127
    // narrows to a clear bit 15, and 191 narrows to a set bit. Three equal-weight pixels give red
    // 248 / 3 = 82, which narrows to 10.
    const Case cases[] = {
        {"weights total 447", DIMG_BGRA8888, DIMG_BGRA8888, 2, 2,
         {{10, 20, 30, 255}, {200, 100, 50, 0}, {40, 60, 80, 128}, {0, 0, 0, 64}}, {17, 28, 40, 111}},
        {"one opaque pixel of four", DIMG_RGBA8888, DIMG_RGBA8888, 2, 2,
         {{91, 17, 203, 255}, {1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}, {91, 17, 203, 63}},
        {"plain mean rounds down", DIMG_RGBA8888, DIMG_RGB888, 2, 1, {{10, 20, 30}, {11, 21, 31}}, {10, 20, 30, 255}},
        {"alpha nibble 15 into 32 bits", DIMG_RGBA8888, DIMG_ARGB4444, 2, 2,
         {WordBytes(0xF123), WordBytes(0xF123), WordBytes(0xF123), WordBytes(0xF123)}, {16, 32, 48, 240}},
        {"alpha nibble 15 into 4444", DIMG_ARGB4444, DIMG_ARGB4444, 2, 1, {WordBytes(0xF123), WordBytes(0xF123)},
         WordBytes(0xF123)},
        {"1555 pair half opaque", DIMG_ARGB1555, DIMG_ARGB1555, 2, 1, {WordBytes(0x8000 | (20 << 10) | 7), WordBytes(0x7FFF)},
         WordBytes((20 << 10) | 7)},
        {"1555 three opaque of four", DIMG_ARGB1555, DIMG_ARGB1555, 2, 2,
         {WordBytes(0x8000 | (31 << 10)), WordBytes(0x8000 | (30 << 5)), WordBytes(0x8000 | 1), WordBytes(0x7FFF)},
         WordBytes(0x8000 | (10 << 10) | (10 << 5) | 0)},
        {"1555 two opaque of four", DIMG_ARGB1555, DIMG_ARGB1555, 2, 2,
         {WordBytes(0x8000 | (31 << 10)), WordBytes(0x8000), WordBytes(0x7FFF), WordBytes(0x7FFF)}, WordBytes(15 << 10)},
        {"1555 column pair", DIMG_RGBA8888, DIMG_ARGB1555, 1, 2, {WordBytes(0x8000 | 31), WordBytes(0xFFFF)},
         {124, 124, 248, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReduceToOne(c.dstKind, c.srcKind, c.sw, c.sh, c.in), c.out) << c.what;
    }
}

TEST(DimgMipmapReduce, OnePointFiveFiveFiveOpaqueCountsGiveQuarterAlphas)
{
    // 0xFFFF has bit 15 set and 0x7FFF does not; both carry the same colour fields.
    const Bytes opaque = WordBytes(0xFFFF);
    const Bytes clear = WordBytes(0x7FFF);
    // With count pixels of alpha 255 out of four, alpha is 255 x count / 4 rounded down: 0, 63,
    // 127, 191, 255. The pair values below are 255 x count / 2.
    const std::uint8_t blockAlphas[] = {0, 63, 127, 191, 255};
    for (int count = 0; count <= 4; ++count) {
        std::vector<Bytes> block;
        for (int i = 0; i < 4; ++i) {
            block.push_back(i < count ? opaque : clear);
        }
        EXPECT_EQ(ReduceToOne(DIMG_RGBA8888, DIMG_ARGB1555, 2, 2, block)[3], blockAlphas[count]);
    }
    const std::uint8_t pairAlphas[] = {0, 127, 255};
    for (int count = 0; count <= 2; ++count) {
        const std::vector<Bytes> pair = {count > 0 ? opaque : clear, count > 1 ? opaque : clear};
        EXPECT_EQ(ReduceToOne(DIMG_RGBA8888, DIMG_ARGB1555, 2, 1, pair)[3], pairAlphas[count]);
    }
}

TEST(DimgMipmapReduce, FullyTransparentGroupsGiveTheZeroPixelOfEveryKind)
{
    const std::vector<Bytes> transparent = {{9, 99, 199, 0}, {255, 255, 255, 0}, {1, 2, 3, 0}, {50, 60, 70, 0}};
    // Indexed by kind number, these are the bytes each kind must hold when a group's weights total
    // zero. Colour is not divided by that zero total; each kind writes these fixed bytes instead.
    const Bytes zero[8] = {{0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 128, 128}};
    for (std::uint32_t kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(ReduceToOne(kind, DIMG_RGBA8888, 2, 2, transparent), zero[kind]) << "block into " << kind;
        EXPECT_EQ(ReduceToOne(kind, DIMG_RGBA8888, 2, 1, {transparent[0], transparent[1]}), zero[kind])
            << "pair into " << kind;
    }
}

TEST(DimgMipmapReduce, EveryPairAndPathMatchesTheReference)
{
    // Blocks (with odd remainders), rows, columns, two-wide and two-high
    // blocks, and ratios that go to the resampler.
    CheckEveryPairAgainstReference(DimgMipmapBlit, filter_oracle::MipmapReduce,
                                   {{2, 2, 5, 5}, {4, 3, 8, 6}, {1, 1, 3, 1}, {3, 1, 6, 1}, {1, 1, 1, 3}, {1, 2, 1, 4},
                                    {1, 2, 2, 4}, {2, 1, 4, 2}, {3, 3, 5, 5}, {2, 1, 4, 4}, {1, 3, 1, 5}, {6, 6, 3, 3},
                                    {4, 2, 4, 4}},
                                   12);
}

// Each case lists dw, dh, sw, sh and then the real image size. For example, 5 x 5 halved to 2 x 2
// reads only the 4 x 4 pixels the image actually has.
TEST(DimgMipmapReduce, OddLastRowAndColumnAreNeverRead)
{
    // The source images hold only the pixels a halving reads; the sizes
    // passed claim one more row and column, which lie in poisoned guards or
    // past the allocation.
    struct Case {
        std::uint32_t dw, dh, sw, sh, imageWidth, imageHeight;
    };
    const Case cases[] = {{2, 2, 5, 5, 4, 4}, {1, 1, 3, 1, 2, 1}, {1, 1, 1, 3, 1, 2}, {2, 1, 5, 3, 4, 2}};
    std::mt19937 random(3);
    for (const Case& c : cases) {
        GuardedImage src(DIMG_BGRA8888, c.imageWidth, c.imageHeight, random);
        GuardedImage dst(DIMG_BGRA8888, c.dw, c.dh, random);
        Bytes expected = Snapshot(dst);
        Bytes source = Snapshot(src);
        // The reference runs on copies taken before poisoning, so it sees the same bytes the
        // reducer will.
        filter_oracle::MipmapReduce(RectOf(DIMG_BGRA8888, expected, dst, c.dw, c.dh),
                                    RectOf(DIMG_BGRA8888, source, src, c.sw, c.sh));
        src.Poison();
        dst.Poison();
        // The reducer is called directly with both kinds as template arguments, so the claimed odd
        // sizes reach it exactly as given.
        DimgMipmapReduce<DIMG_BGRA8888, DIMG_BGRA8888>(dst.Image().LockTop(), dst.Image(), c.dw, c.dh,
                                                      src.Image().LockTop(), src.Image(), c.sw, c.sh);
        dst.Unpoison();
        EXPECT_EQ(Snapshot(dst), expected) << c.sw << "x" << c.sh;
    }
}

TEST(DimgMipmapReduce, ZeroSizeOnAHalvingPathWritesNothing)
{
    std::mt19937 random(4);
    GuardedImage src(DIMG_RGB565, 4, 4, random);
    GuardedImage dst(DIMG_RGB565, 2, 2, random);
    const Bytes before = Snapshot(dst);
    src.Poison();
    dst.Poison();
    // Each size has a zero in the destination or the source. Both the reducer and the blit must
    // leave the poisoned destination as it was.
    for (const auto& [dw, dh, sw, sh] :
         {std::array<std::uint32_t, 4>{0, 2, 1, 4}, {2, 0, 4, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 0, 0}}) {
        DimgMipmapReduce<DIMG_RGB565, DIMG_RGB565>(dst.Image().LockTop(), dst.Image(), dw, dh, src.Image().LockTop(),
                                                  src.Image(), sw, sh);
        DimgMipmapBlit(dst.Image(), dw, dh, src.Image(), sw, sh);
    }
    dst.Unpoison();
    EXPECT_EQ(Snapshot(dst), before);
}

// Makes every level of a full chain from the one above with DimgMipmapBlit
// and checks each against the reference reducer.
void CheckChain(std::uint32_t kind, std::uint32_t width, std::uint32_t height, std::size_t expectedLevels)
{
    // Seeding from the size gives each chain its own data, and the same data on every run.
    std::mt19937 random(width * 1000 + height);
    std::vector<std::unique_ptr<GuardedImage>> levels;
    levels.push_back(std::make_unique<GuardedImage>(kind, width, height, random));
    // Each level halves both sides, rounding down but never below 1. For example, 33 x 17 gives 16
    // x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1, which is 6 levels.
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        levels.push_back(std::make_unique<GuardedImage>(kind, width, height, random));
    }
    ASSERT_EQ(levels.size(), expectedLevels);
    for (std::size_t i = 1; i < levels.size(); ++i) {
        GuardedImage& src = *levels[i - 1];
        GuardedImage& dst = *levels[i];
        const std::uint32_t sw = src.Image().GetWidth();
        const std::uint32_t sh = src.Image().GetHeight();
        const std::uint32_t dw = dst.Image().GetWidth();
        const std::uint32_t dh = dst.Image().GetHeight();
        // Every level of a chain takes a halving path; the reference of the
        // halving alone must agree.
        ASSERT_TRUE((dw == sw / 2 || (dw == 1 && sw == 1)) && (dh == sh / 2 || (dh == 1 && sh == 1)));
        Bytes expected = Snapshot(dst);
        Bytes source = Snapshot(src);
        filter_oracle::MipmapReduce(RectOf(static_cast<int>(kind), expected, dst, dw, dh),
                                    RectOf(static_cast<int>(kind), source, src, sw, sh));
        src.Poison();
        dst.Poison();
        DimgMipmapBlit(dst.Image(), dw, dh, src.Image(), sw, sh);
        // Both levels are unpoisoned because the destination is snapshotted as the next pass's
        // source, and the source was poisoned again here.
        src.Unpoison();
        dst.Unpoison();
        ASSERT_EQ(Snapshot(dst), expected) << "level " << i;
    }
}

TEST(DimgMipmapBlit, TextureChains)
{
    // For example, 256 x 64 halves through 128 x 32 down to 4 x 1, 2 x 1 and 1 x 1, for 9 levels
    // in all. 5 x 3 gives 2 x 1 and 1 x 1, for 3 levels.
    CheckChain(DIMG_RGB565, 256, 64, 9);
    CheckChain(DIMG_BGRA8888, 64, 256, 9);
    CheckChain(DIMG_ARGB4444, 5, 3, 3);
    CheckChain(DIMG_ARGB1555, 33, 17, 6);
    CheckChain(DIMG_BGR888, 16, 16, 5);
}

TEST(DimgMipmapBlit, EqualSizesConvertEveryCellLikeThePlainTransfer)
{
    CheckEqualSizesConvertLikeThePlainTransfer(DimgMipmapBlit, 4, 3);
}

TEST(DimgMipmapBlit, ClipKeepsTheScale)
{
    // 200 x 200 asked of a 100 x 100 destination from a 400 x 400 source: the
    // top-left 200 x 200 source pixels are reduced by blocks.
    std::mt19937 random(8);
    GuardedImage src(DIMG_ARGB4444, 400, 400, random);
    GuardedImage dst(DIMG_ARGB4444, 100, 100, random);
    Bytes expected = Snapshot(dst);
    Bytes source = Snapshot(src);
    // The reference gets exactly the expected result: 100 x 100 from the top-left 200 x 200 of the
    // source.
    filter_oracle::MipmapReduce(RectOf(DIMG_ARGB4444, expected, dst, 100, 100),
                                RectOf(DIMG_ARGB4444, source, src, 200, 200));
    src.Poison();
    dst.Poison();
    DimgMipmapBlit(dst.Image(), 200, 200, src.Image(), 400, 400);
    dst.Unpoison();
    EXPECT_EQ(Snapshot(dst), expected);
}

TEST(DimgMipmapBlit, BottomUpImagesShowTheSamePicture)
{
    CheckBottomUpImagesShowTheSamePicture(DimgMipmapBlit, DIMG_YCRCB888, DIMG_RGBA8888,
                                          {{3, 2, 7, 5}, {1, 3, 1, 6}, {4, 1, 8, 1}, {5, 3, 4, 4}});
}

TEST(DimgMipmapBlit, KindOutsideTheRangeLocksNothing)
{
    CheckKindOutsideTheRangeLocksNothing(DimgMipmapBlit);
}

} // namespace
