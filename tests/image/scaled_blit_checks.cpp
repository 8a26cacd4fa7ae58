/*
 * Shared checks for scaled transfer functions, most of them run over each pair of the eight pixel
 * kinds. Expected bytes come either from a reference function run on snapshots or from the pixel
 * oracle. The transfer itself runs on GuardedImage buffers with their guards poisoned, and the
 * comparison covers bytes outside the written area and the guard bytes as well. Other checks
 * compare top-down with bottom-up images and require that an out-of-range kind causes no lock and
 * no write.
 */
#include "scaled_blit_checks.h"

#include "lock_log_image.h"
#include "pixel_oracle.h"

#include "image/dbtl/dimage_reverse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

using Bytes = std::vector<std::uint8_t>;

filter_oracle::Rect RectOf(int kind, Bytes& bytes, const GuardedImage& image, std::uint32_t width,
                           std::uint32_t height)
{
    // The rectangle addresses the snapshot copy with the guarded image's pitch, so the reference
    // writes at the same offsets the transfer will.
    return {kind, bytes.data(), static_cast<std::ptrdiff_t>(image.Pitch()), width, height};
}

void CheckAgainstReference(ScaledBlit blit, ScaledReference reference, int dstKind, int srcKind, std::uint32_t dw,
                           std::uint32_t dh, std::uint32_t sw, std::uint32_t sh, std::mt19937& random)
{
    GuardedImage src(static_cast<std::uint32_t>(srcKind), sw, sh, random);
    GuardedImage dst(static_cast<std::uint32_t>(dstKind), dw, dh, random);
    // The destination starts as random bytes, so any byte the reference leaves alone must also be
    // left alone by the transfer.
    Bytes expected = Snapshot(dst);
    Bytes source = Snapshot(src);
    // Runs on copies before poisoning, so the reference can touch its buffers without reports.
    reference(RectOf(dstKind, expected, dst, dw, dh), RectOf(srcKind, source, src, sw, sh));
    src.Poison();
    dst.Poison();
    // Any access outside a row during the transfer lands on a poisoned guard.
    blit(dst.Image(), dw, dh, src.Image(), sw, sh);
    // Unpoisoned before Snapshot, because Snapshot reads the guards too.
    dst.Unpoison();
    ASSERT_EQ(Snapshot(dst), expected) << "kinds " << dstKind << " <- " << srcKind << ", " << dw << "x" << dh
                                       << " <- " << sw << "x" << sh;
}

void CheckEveryPairAgainstReference(ScaledBlit blit, ScaledReference reference,
                                    std::initializer_list<std::array<std::uint32_t, 4>> sizes, unsigned seed)
{
    // One generator serves the whole sweep, so each image's bytes depend on the seed and on the
    // order of kinds and sizes.
    std::mt19937 random(seed);
    for (int dstKind = 0; dstKind < 8; ++dstKind) {
        for (int srcKind = 0; srcKind < 8; ++srcKind) {
            for (const auto& [dw, dh, sw, sh] : sizes) {
                CheckAgainstReference(blit, reference, dstKind, srcKind, dw, dh, sw, sh, random);
            }
        }
    }
}

void CheckEqualSizesConvertLikeThePlainTransfer(ScaledBlit blit, std::uint32_t width, std::uint32_t height)
{
    std::mt19937 random(2);
    for (int dstKind = 0; dstKind < 8; ++dstKind) {
        for (int srcKind = 0; srcKind < 8; ++srcKind) {
            GuardedImage src(static_cast<std::uint32_t>(srcKind), width, height, random);
            GuardedImage dst(static_cast<std::uint32_t>(dstKind), width, height, random);
            Bytes expected = Snapshot(dst);
            for (std::uint32_t y = 0; y < height; ++y) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    std::uint8_t* pixel =
                        expected.data() + std::size_t{y} * dst.Pitch() + std::size_t{x} * oracle::Bytes(dstKind);
                    // The expected destination is converted pixel by pixel with the oracle's plain
                    // Blit; the alpha argument is unused for that operation.
                    oracle::Convert(oracle::Op::Blit, dstKind, srcKind, pixel,
                                    src.Row(y) + std::size_t{x} * oracle::Bytes(srcKind), 0);
                }
            }
            src.Poison();
            dst.Poison();
            // Source and destination have the same size, so the scaled transfer must match a
            // pixel-by-pixel conversion byte for byte, guards included.
            blit(dst.Image(), width, height, src.Image(), width, height);
            dst.Unpoison();
            ASSERT_EQ(Snapshot(dst), expected) << dstKind << " <- " << srcKind;
        }
    }
}

void CheckBottomUpImagesShowTheSamePicture(ScaledBlit blit, std::uint32_t dstKind, std::uint32_t srcKind,
                                           std::initializer_list<std::array<std::uint32_t, 4>> sizes)
{
    const std::uint32_t srcBytes = DimgBytesPerPixel(srcKind);
    const std::uint32_t dstBytes = DimgBytesPerPixel(dstKind);
    std::mt19937 random(6);
    for (const auto& [dw, dh, sw, sh] : sizes) {
        dbtl::DImage src;
        dbtl::DImageReverse srcReverse;
        ASSERT_TRUE(src.Create(sw, sh, srcKind));
        ASSERT_TRUE(srcReverse.Create(sw, sh, srcKind));
        // Rows are filled through GetPixelPtr(0, y), so row y holds the same bytes in both images
        // whichever way each one stores its rows.
        for (std::uint32_t y = 0; y < sh; ++y) {
            for (std::uint32_t i = 0; i < sw * srcBytes; ++i) {
                // Only the low byte of each draw is kept.
                const auto v = static_cast<std::uint8_t>(random());
                src.GetPixelPtr(0, static_cast<std::int32_t>(y))[i] = v;
                srcReverse.GetPixelPtr(0, static_cast<std::int32_t>(y))[i] = v;
            }
        }
        dbtl::DImage dst;
        dbtl::DImageReverse dstReverse;
        ASSERT_TRUE(dst.Create(dw, dh, dstKind));
        ASSERT_TRUE(dstReverse.Create(dw, dh, dstKind));
        blit(dst, dw, dh, src, sw, sh);
        blit(dstReverse, dw, dh, srcReverse, sw, sh);
        // Only the dw x dstBytes pixel bytes of each row are compared, not any bytes past them.
        for (std::uint32_t y = 0; y < dh; ++y) {
            const std::uint8_t* a = dst.GetPixelPtr(0, static_cast<std::int32_t>(y));
            const std::uint8_t* b = dstReverse.GetPixelPtr(0, static_cast<std::int32_t>(y));
            EXPECT_EQ(Bytes(a, a + dw * dstBytes), Bytes(b, b + dw * dstBytes)) << "row " << y;
        }
    }
}

void CheckKindOutsideTheRangeLocksNothing(ScaledBlit blit)
{
    // A kind of 8 or more on either side, or on both, must be refused.
    for (const auto& [dstKind, srcKind] : {std::pair{8u, 0u}, {0u, 8u}, {0xFFFFFFFFu, 0xFFFFFFFFu}}) {
        std::string log;
        LockLogImage dst(log, 'd');
        LockLogImage src(log, 's');
        ASSERT_TRUE(dst.Create(2, 2, DIMG_RGBA8888));
        ASSERT_TRUE(src.Create(4, 4, DIMG_RGBA8888));
        // Marks the first 16 destination bytes before the kinds are claimed, so any write shows up
        // in the check below.
        std::fill(dst.LockBuffer(), dst.LockBuffer() + 16, 0x5A);
        dst.ClaimKind(dstKind);
        src.ClaimKind(srcKind);
        blit(dst, 2, 2, src, 4, 4);
        // An empty log means no lock was taken, so the refusal must come before any buffer access.
        EXPECT_EQ(log, "");
        EXPECT_TRUE(std::all_of(dst.LockBuffer(), dst.LockBuffer() + 16, [](std::uint8_t b) { return b == 0x5A; }));
    }
    std::string log;
    LockLogImage dst(log, 'd');
    LockLogImage src(log, 's');
    ASSERT_TRUE(dst.Create(2, 2, DIMG_RGBA8888));
    ASSERT_TRUE(src.Create(4, 4, DIMG_RGBA8888));
    blit(dst, 2, 2, src, 4, 4);
    // With valid kinds, the destination is locked first and the source unlocked first, and each
    // lock is matched by an unlock.
    EXPECT_EQ(log, "LdLsUsUd");
}
