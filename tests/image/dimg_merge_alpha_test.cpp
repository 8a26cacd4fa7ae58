// The alpha-mask merge: the pixel rules in place, twice in place, distinct
// masks smaller than the destination, and masks of another pixel width.
#include "guarded_image.h"

#include "image/dbtl/dimage.h"
#include "image/dbtl/dimage_reverse.h"
#include "image/dimg_merge_alpha.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the kind's routine with the image as its own mask over its full size.
void InvertInPlace(dbtl::DImage& image)
{
    // The same top-row pointer serves as destination and mask, so each pixel's alpha is replaced
    // by a value derived from its own alpha.
    std::uint8_t* top = image.LockTop();
    DimgMergeAlphaFor(image.GetFormat())(image, image, top, top, image.GetWidth(), image.GetHeight());
}

// Reads the 16-bit pixel at column x of row 0 low byte first, so 4444 and 1555 pixels compare
// directly with the hex words of the cases.
std::uint32_t WordAt(dbtl::DImage& image, int x)
{
    const std::uint8_t* p = image.GetPixelPtr(x, 0);
    return p[0] | (p[1] << 8);
}

// The two 8888 orders share one routine, each 16-bit alpha kind has its own, and the kinds without
// alpha map to DimgMergeAlphaNone. Kind 8 is past the kinds the other tests loop over and yields a
// null routine.
TEST(DimgMergeAlpha, RoutinePerKind)
{
    EXPECT_EQ(DimgMergeAlphaFor(DIMG_RGBA8888), &DimgMergeAlpha8888);
    EXPECT_EQ(DimgMergeAlphaFor(DIMG_BGRA8888), &DimgMergeAlpha8888);
    EXPECT_EQ(DimgMergeAlphaFor(DIMG_ARGB1555), &DimgMergeAlpha1555);
    EXPECT_EQ(DimgMergeAlphaFor(DIMG_ARGB4444), &DimgMergeAlpha4444);
    for (const std::uint32_t kind : {DIMG_RGB888, DIMG_BGR888, DIMG_RGB565, DIMG_YCRCB888}) {
        EXPECT_EQ(DimgMergeAlphaFor(kind), &DimgMergeAlphaNone);
    }
    EXPECT_EQ(DimgMergeAlphaFor(8), nullptr);
}

TEST(DimgMergeAlpha, InPlaceRules)
{
    dbtl::DImage bgra;
    ASSERT_TRUE(bgra.Create(3, 1, DIMG_BGRA8888));
    // Three 4-byte pixels with alpha in the last byte: 0, 255 and 0x80.
    const Bytes pixels = {1, 2, 3, 0, 4, 5, 6, 255, 7, 8, 9, 0x80};
    std::copy(pixels.begin(), pixels.end(), bgra.LockTop());
    InvertInPlace(bgra);
    // Alpha becomes 255 minus alpha (0 to 255, 255 to 0, 0x80 to 0x7F), and the three colour bytes
    // of each pixel are untouched.
    EXPECT_EQ(Bytes(bgra.LockTop(), bgra.LockTop() + 12), (Bytes{1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 0x7F}));

    struct WordCase {
        std::uint32_t kind;
        std::vector<std::uint32_t> in, out;
    };
    // 1555 flips only bit 15 (0x1234 to 0x9234). 4444 replaces the top nibble n with 15 - n, so
    // 0x7ABC becomes 0x8ABC and the low twelve bits stay.
    const WordCase cases[] = {
        {DIMG_ARGB1555, {0x8000, 0x7FFF, 0x1234, 0x9234}, {0x0000, 0xFFFF, 0x9234, 0x1234}},
        {DIMG_ARGB4444, {0xF5A3, 0x05A3, 0x7ABC}, {0x05A3, 0xF5A3, 0x8ABC}},
    };
    for (const WordCase& c : cases) {
        dbtl::DImage image;
        ASSERT_TRUE(image.Create(static_cast<std::uint32_t>(c.in.size()), 1, c.kind));
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            // Each word is stored low byte first, matching WordAt.
            image.GetPixelPtr(static_cast<int>(i), 0)[0] = static_cast<std::uint8_t>(c.in[i]);
            image.GetPixelPtr(static_cast<int>(i), 0)[1] = static_cast<std::uint8_t>(c.in[i] >> 8);
        }
        InvertInPlace(image);
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            EXPECT_EQ(WordAt(image, static_cast<int>(i)), c.out[i]) << c.kind << " pixel " << i;
        }
    }
}

// Every kind below 8 is filled from a fixed seed. One in-place run must change the bytes exactly
// for the four alpha kinds, and a second run must restore them, since each alpha rule undoes
// itself.
TEST(DimgMergeAlpha, TwiceInPlaceRestoresAndKindsWithoutAlphaStayAsTheyAre)
{
    std::mt19937 random(5);
    for (std::uint32_t kind = 0; kind < 8; ++kind) {
        GuardedImage image(kind, 7, 5, random);
        const Bytes before = Snapshot(image);
        image.Poison();
        InvertInPlace(image.Image());
        image.Unpoison();
        const bool hasAlpha = kind == DIMG_RGBA8888 || kind == DIMG_BGRA8888 || kind == DIMG_ARGB1555 ||
                              kind == DIMG_ARGB4444;
        // An alpha value never equals its own inverse: 255 - a = a has no byte solution, 15 - n =
        // n has no nibble solution, and a flipped bit always differs. So any alpha kind must
        // change and the others must stay the same.
        EXPECT_EQ(Snapshot(image) != before, hasAlpha) << kind;
        InvertInPlace(image.Image());
        EXPECT_EQ(Snapshot(image), before) << kind;
    }
}

TEST(DimgMergeAlpha, DistinctSmallerMaskChangesOnlyWhatItCovers)
{
    std::mt19937 random(6);
    GuardedImage dst(DIMG_RGBA8888, 4, 4, random);
    GuardedImage mask(DIMG_BGRA8888, 2, 2, random);
    Bytes expected = Snapshot(dst);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 2; ++x) {
            // Only the 2 x 2 area the mask covers gets 255 minus the mask's alpha (byte 3 in both
            // 8888 orders). The destination is indexed by its pitch and the mask by its own rows.
            expected[y * dst.Pitch() + x * 4 + 3] = static_cast<std::uint8_t>(255 - mask.Row(y)[x * 4 + 3]);
        }
    }
    dst.Poison();
    mask.Poison();
    // The full 4 x 4 size is asked for with a 2 x 2 mask. The expected bytes require the routine
    // to stop at the mask's extent, with the guards poisoned to catch any read or write past it.
    DimgMergeAlpha8888(dst.Image(), mask.Image(), dst.Image().LockTop(), mask.Image().LockTop(), 4, 4);
    dst.Unpoison();
    EXPECT_EQ(Snapshot(dst), expected);
}

TEST(DimgMergeAlpha, BottomUpMaskIsReadInPictureOrder)
{
    dbtl::DImage dst;
    dbtl::DImageReverse mask;
    ASSERT_TRUE(dst.Create(1, 2, DIMG_ARGB4444));
    ASSERT_TRUE(mask.Create(1, 2, DIMG_ARGB4444));
    // Byte 1 holds the 4444 alpha nibble in its high half: 3 for picture row 0 and 0xA for picture
    // row 1 of the bottom-up mask.
    mask.GetPixelPtr(0, 0)[1] = 0x30;
    mask.GetPixelPtr(0, 1)[1] = 0xA0;
    DimgMergeAlpha4444(dst, mask, dst.LockTop(), mask.LockTop(), 1, 2);
    // 15 - 3 = 12 gives 0xC0 and 15 - 0xA = 5 gives 0x50. This holds only if mask rows are matched
    // to destination rows by picture position, not by storage position.
    EXPECT_EQ(dst.GetPixelPtr(0, 0)[1] & 0xF0, 0xC0);
    EXPECT_EQ(dst.GetPixelPtr(0, 1)[1] & 0xF0, 0x50);
}

TEST(DimgMergeAlpha, MaskOfAnotherPixelWidthChangesNothing)
{
    std::mt19937 random(7);
    struct Case {
        DimgMergeAlphaRoutine routine;
        std::uint32_t dstKind, maskKind;
    };
    // In each case the destination or the mask has a pixel width the routine does not handle, and
    // the destination must come back byte for byte as it was.
    const Case cases[] = {
        {&DimgMergeAlpha8888, DIMG_BGRA8888, DIMG_ARGB4444},
        {&DimgMergeAlpha8888, DIMG_RGBA8888, DIMG_RGB888},
        {&DimgMergeAlpha1555, DIMG_ARGB1555, DIMG_RGB888},
        {&DimgMergeAlpha4444, DIMG_ARGB4444, DIMG_BGRA8888},
        // The destination itself must have the routine's pixel width.
        {&DimgMergeAlpha8888, DIMG_ARGB4444, DIMG_ARGB4444},
    };
    for (const Case& c : cases) {
        GuardedImage dst(c.dstKind, 6, 3, random);
        GuardedImage mask(c.maskKind, 6, 3, random);
        const Bytes before = Snapshot(dst);
        dst.Poison();
        mask.Poison();
        c.routine(dst.Image(), mask.Image(), dst.Image().LockTop(), mask.Image().LockTop(), 6, 3);
        dst.Unpoison();
        EXPECT_EQ(Snapshot(dst), before) << c.dstKind << " with mask " << c.maskKind;
    }
}

} // namespace
