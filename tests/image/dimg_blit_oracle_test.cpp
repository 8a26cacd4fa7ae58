// Every operation and pair of kinds against the independent oracle, straight
// and stretched, on rows followed by poisoned guard bytes.
#include "guarded_image.h"
#include "pixel_oracle.h"

#include "image/dimg_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using BlitFunction = void (*)(dbtl::DImage&, dbtl::DImage&, std::uint32_t, std::uint32_t, std::uint32_t,
                              std::uint32_t, std::uint8_t);

struct Operation {
    oracle::Op op;
    BlitFunction function;
    const char* name;
};

const Operation kOperations[] = {
    {oracle::Op::Blit, DimgBlit, "DimgBlit"},
    {oracle::Op::Color, DimgBlitColor, "DimgBlitColor"},
    {oracle::Op::Alpha, DimgBlitAlpha, "DimgBlitAlpha"},
    {oracle::Op::SetAlpha, DimgBlitSetAlpha, "DimgBlitSetAlpha"},
};

constexpr std::uint8_t kAlphaValue = 0x9A;

// Source index of destination index i when D destination pixels are filled
// from S source pixels: i * S / D to nearest, an exact half down, held at S - 1.
std::uint32_t Selected(std::uint32_t i, std::uint32_t d, std::uint32_t s)
{
    const std::uint64_t j = (2ull * s * i + d - 1) / (2ull * d);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(j, s - 1));
}

// Runs one transfer of dw x dh from sw x sh images of the same sizes and
// compares every destination byte, guards included, with the oracle.
void CheckCell(const Operation& operation, int dstKind, int srcKind, std::uint32_t dw, std::uint32_t dh,
               std::uint32_t sw, std::uint32_t sh, std::mt19937& random)
{
    GuardedImage src(static_cast<std::uint32_t>(srcKind), sw, sh, random);
    GuardedImage dst(static_cast<std::uint32_t>(dstKind), dw, dh, random);
    std::vector<std::uint8_t> expected(dst.Bytes(), dst.Bytes() + dst.Size());
    for (std::uint32_t y = 0; y < dh; ++y) {
        for (std::uint32_t x = 0; x < dw; ++x) {
            const std::uint8_t* s =
                src.Row(Selected(y, dh, sh)) + std::size_t{Selected(x, dw, sw)} * oracle::Bytes(srcKind);
            std::uint8_t* d = expected.data() + std::size_t{y} * dst.Pitch() + std::size_t{x} * oracle::Bytes(dstKind);
            oracle::Convert(operation.op, dstKind, srcKind, d, s, kAlphaValue);
        }
    }
    src.Poison();
    dst.Poison();
    operation.function(dst.Image(), src.Image(), dw, dh, sw, sh, kAlphaValue);
    src.Unpoison();
    dst.Unpoison();
    const std::vector<std::uint8_t> actual(dst.Bytes(), dst.Bytes() + dst.Size());
    EXPECT_EQ(actual, expected) << operation.name << " " << dstKind << " <- " << srcKind << ", " << dw << "x" << dh
                                << " from " << sw << "x" << sh;
}

TEST(DimgBlitOracle, EveryCellStraight)
{
    std::mt19937 random(11);
    // 37 pixels: whole vectors of 8 and 16 plus a tail; 1: the tail alone.
    for (const Operation& operation : kOperations) {
        for (int dstKind = 0; dstKind < 8; ++dstKind) {
            for (int srcKind = 0; srcKind < 8; ++srcKind) {
                for (std::uint32_t width : {1u, 7u, 37u}) {
                    CheckCell(operation, dstKind, srcKind, width, 3, width, 3, random);
                }
            }
        }
    }
}

// Plain images whose rows lie back to back are converted as one long row:
// the vector kernels then run across row ends, which must not show.
TEST(DimgBlitOracle, EveryCellStraightOnGapFreeImages)
{
    std::mt19937 random(13);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const Operation& operation : kOperations) {
        for (int dstKind = 0; dstKind < 8; ++dstKind) {
            for (int srcKind = 0; srcKind < 8; ++srcKind) {
                for (std::uint32_t width : {4u, 37u}) {
                    constexpr std::uint32_t kHeight = 5;
                    dbtl::DImage src;
                    dbtl::DImage dst;
                    const auto srcPitch = static_cast<std::uint32_t>(width * oracle::Bytes(srcKind));
                    const auto dstPitch = static_cast<std::uint32_t>(width * oracle::Bytes(dstKind));
                    ASSERT_TRUE(src.Create(width, kHeight, srcPitch, static_cast<std::uint32_t>(srcKind)));
                    ASSERT_TRUE(dst.Create(width, kHeight, dstPitch, static_cast<std::uint32_t>(dstKind)));
                    std::generate_n(src.LockBuffer(), srcPitch * kHeight, [&] { return byte(random); });
                    std::generate_n(dst.LockBuffer(), dstPitch * kHeight, [&] { return byte(random); });
                    std::vector<std::uint8_t> expected(dst.LockBuffer(), dst.LockBuffer() + dstPitch * kHeight);
                    for (std::uint32_t i = 0; i < width * kHeight; ++i) {
                        oracle::Convert(operation.op, dstKind, srcKind, expected.data() + i * oracle::Bytes(dstKind),
                                        src.LockBuffer() + i * oracle::Bytes(srcKind), kAlphaValue);
                    }
                    operation.function(dst, src, width, kHeight, width, kHeight, kAlphaValue);
                    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dst.LockBuffer()))
                        << operation.name << " " << dstKind << " <- " << srcKind << ", width " << width;
                }
            }
        }
    }
}

TEST(DimgBlitOracle, EveryCellStretched)
{
    std::mt19937 random(12);
    for (const Operation& operation : kOperations) {
        for (int dstKind = 0; dstKind < 8; ++dstKind) {
            for (int srcKind = 0; srcKind < 8; ++srcKind) {
                CheckCell(operation, dstKind, srcKind, 9, 5, 4, 3, random);  // enlarged
                CheckCell(operation, dstKind, srcKind, 3, 2, 7, 5, random);  // reduced
                CheckCell(operation, dstKind, srcKind, 10, 3, 10, 1, random); // one axis only
            }
        }
    }
}

TEST(DimgBlitOracle, YCbCrSourcesOverALattice)
{
    // Every Cb against a lattice of Y and Cr, one row per (Y, Cr).
    std::vector<std::uint8_t> source;
    for (int y = 0; y < 256; y += 5) {
        for (int cr = 0; cr < 256; cr += 3) {
            for (int cb = 0; cb < 256; ++cb) {
                source.insert(source.end(), {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(cr),
                                             static_cast<std::uint8_t>(cb)});
            }
        }
    }
    const std::uint32_t width = 256;
    const auto height = static_cast<std::uint32_t>(source.size() / (3 * width));
    dbtl::DImageHolder src;
    ASSERT_TRUE(src.Create(source.data(), 0, DIMG_YCRCB888, width, height));
    for (int dstKind = 0; dstKind < 8; ++dstKind) {
        dbtl::DImage dst;
        ASSERT_TRUE(dst.Create(width, height, static_cast<std::uint32_t>(width * oracle::Bytes(dstKind)),
                               static_cast<std::uint32_t>(dstKind)));
        DimgBlit(dst, src, width, height, width, height, 0);
        std::vector<std::uint8_t> expected(source.size() / 3 * oracle::Bytes(dstKind));
        for (std::size_t i = 0; i < source.size() / 3; ++i) {
            oracle::Convert(oracle::Op::Blit, dstKind, DIMG_YCRCB888, expected.data() + i * oracle::Bytes(dstKind),
                            source.data() + i * 3, 0);
        }
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dst.LockTop())) << dstKind;
    }
}

} // namespace
