/*
 * Tests the three image classes. DImage derives pixel sizes and a pitch rounded up to four bytes,
 * and keeps its buffer aligned to 16. It refuses bad or oversized requests without changing
 * anything, and a second Create reuses the block only for the same shape. DImageReverse addresses
 * rows bottom-up over the same layout. DImageHolder wraps memory it neither writes nor frees, or
 * shares the block of another image.
 */
#include "image/dbtl/dimage.h"
#include "image/dbtl/dimage_holder.h"
#include "image/dbtl/dimage_reverse.h"
#include "image/dimg_kind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using dbtl::DImage;
using dbtl::DImageHolder;
using dbtl::DImageReverse;

// Checks that the address is a multiple of 16.
bool IsAligned16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

// A fresh image holds no block, so Release has nothing to free and reports false.
TEST(DImage, StartsEmptyWithAKindNoTransferAccepts)
{
    DImage image;
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.GetHeight(), 0u);
    EXPECT_EQ(image.GetPitch(), 0u);
    EXPECT_EQ(image.GetBitCount(), 0u);
    EXPECT_EQ(image.GetPixelBytes(), 0u);
    EXPECT_FALSE(DimgIsValidKind(image.GetFormat()));
    EXPECT_EQ(image.LockTop(), nullptr);
    EXPECT_FALSE(image.Release());
}

TEST(DImage, CreateDerivesPixelSizesAndRoundsThePitch)
{
    struct Case {
        std::uint32_t kind, width, bits, bytes, pitch;
    };
    // Pitch is width times pixel bytes, rounded up to four: three BGR888 pixels are 9 bytes,
    // giving 12. Five YCrCb pixels are 15 bytes, giving 16.
    const Case cases[] = {
        {DIMG_BGR888, 3, 24, 3, 12},   {DIMG_RGBA8888, 5, 32, 4, 20}, {DIMG_RGB888, 1, 24, 3, 4},
        {DIMG_BGRA8888, 1, 32, 4, 4},  {DIMG_ARGB1555, 3, 16, 2, 8},  {DIMG_ARGB4444, 2, 16, 2, 4},
        {DIMG_RGB565, 1, 16, 2, 4},    {DIMG_YCRCB888, 5, 24, 3, 16},
    };
    for (const Case& c : cases) {
        DImage image;
        ASSERT_TRUE(image.Create(c.width, 2, c.kind)) << c.kind;
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), 2u);
        EXPECT_EQ(image.GetBitCount(), c.bits);
        EXPECT_EQ(image.GetPixelBytes(), c.bytes);
        EXPECT_EQ(image.GetPitch(), c.pitch);
        EXPECT_EQ(image.GetFormat(), c.kind);
        EXPECT_TRUE(IsAligned16(image.LockBuffer()));
        EXPECT_EQ(image.GetBuffer(), image.LockBuffer());
        // Rows run top-down, so the top row is the start of the buffer.
        EXPECT_EQ(image.GetTop(), image.LockTop());
    }
}

TEST(DImage, CreateRefusesBadArgumentsAndChangesNothing)
{
    DImage image;
    // Pitch 0 asks Create to derive it: four RGB565 pixels are 8 bytes, already a multiple of
    // four.
    ASSERT_TRUE(image.Create(4, 3, 0, DIMG_RGB565));
    std::uint8_t* const pixels = image.LockBuffer();
    DImage empty;
    struct Case {
        std::uint32_t width, height, pitch, kind;
    };
    // Kinds are checked for validity, a pitch must cover a row (five RGB565 pixels need 10 bytes),
    // each side must stay below 65536, and the whole block has a size cap.
    const Case refused[] = {
        {0, 3, 0, DIMG_RGB565},
        {4, 0, 0, DIMG_RGB565},
        {4, 3, 0, 8},
        {4, 3, 0, 0xFFFFFFFFu},
        {5, 3, 9, DIMG_RGB565},              // pitch below the row size
        {65536, 1, 0, DIMG_RGB565},          // side limit
        {1, 65536, 0, DIMG_RGB565},
        {65535, 65535, 0, DIMG_RGBA8888},    // 16 GiB
        {1, 65535, 0xFFFFFFFFu, DIMG_RGB565}, // pitch makes the block huge
        {16384, 32768, 0, DIMG_RGBA8888},    // exactly 2^31 bytes plus alignment
    };
    // Each case is tried on an image that already holds a block and on an empty one. The checks
    // below show neither changes.
    for (const Case& c : refused) {
        EXPECT_FALSE(image.Create(c.width, c.height, c.pitch, c.kind)) << c.width << "x" << c.height;
        EXPECT_FALSE(empty.Create(c.width, c.height, c.pitch, c.kind)) << c.width << "x" << c.height;
    }
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 3u);
    EXPECT_EQ(image.GetPitch(), 8u);
    EXPECT_EQ(image.GetFormat(), std::uint32_t{DIMG_RGB565});
    EXPECT_EQ(image.LockBuffer(), pixels);
    EXPECT_EQ(empty.LockBuffer(), nullptr);
    EXPECT_EQ(empty.GetHeight(), 0u);
}

// Once a block exists, Create keeps it only if height and pitch match. Width and kind may change
// while the row still fits the pitch.
TEST(DImage, SecondCreateRetypesInPlaceOnlyForTheSameShape)
{
    DImage image;
    ASSERT_TRUE(image.Create(4, 2, 16, DIMG_RGBA8888));
    image.LockBuffer()[0] = 0x5A;
    std::uint8_t* const pixels = image.LockBuffer();

    EXPECT_FALSE(image.Create(4, 3, 16, DIMG_RGBA8888)); // other height
    EXPECT_FALSE(image.Create(4, 2, 20, DIMG_RGBA8888)); // other pitch
    EXPECT_TRUE(image.Create(4, 2, DIMG_RGBA8888));      // pitch 0 rounds to the same 16
    // Eight RGB565 pixels are 16 bytes, the same pitch, so the block and its first byte survive
    // the retype.
    ASSERT_TRUE(image.Create(8, 2, 16, DIMG_RGB565));
    EXPECT_EQ(image.LockBuffer(), pixels);
    EXPECT_EQ(image.LockBuffer()[0], 0x5A);
    EXPECT_EQ(image.GetWidth(), 8u);
    EXPECT_EQ(image.GetFormat(), std::uint32_t{DIMG_RGB565});
    EXPECT_EQ(image.GetBitCount(), 16u);
    EXPECT_EQ(image.GetPixelBytes(), 2u);
}

// Release frees the block and zeroes the geometry but leaves the kind set. A second Release finds
// nothing and returns false.
TEST(DImage, ReleaseKeepsTheKindAndClearsTheGeometry)
{
    DImage image;
    ASSERT_TRUE(image.Create(3, 3, DIMG_YCRCB888));
    EXPECT_TRUE(image.Release());
    EXPECT_FALSE(image.Release());
    EXPECT_EQ(image.GetFormat(), std::uint32_t{DIMG_YCRCB888});
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.GetHeight(), 0u);
    EXPECT_EQ(image.GetPitch(), 0u);
    EXPECT_EQ(image.GetBitCount(), 0u);
    EXPECT_EQ(image.GetPixelBytes(), 0u);
    EXPECT_EQ(image.LockBuffer(), nullptr);
    ASSERT_TRUE(image.Create(5, 1, DIMG_RGB888)); // a released image takes any shape
    // Five RGB888 pixels are 15 bytes, rounded up to a pitch of 16.
    EXPECT_EQ(image.GetPitch(), 16u);
}

TEST(DImage, TopDownAddressing)
{
    DImage image;
    ASSERT_TRUE(image.Create(3, 4, 16, DIMG_BGR888));
    std::uint8_t* const base = image.LockBuffer();
    EXPECT_EQ(image.LockTop(), base);
    // Pixel (x, y) is base + 3x + 16y here: (2, 3) gives 6 + 48.
    EXPECT_EQ(image.GetPixelPtr(2, 3), base + 6 + 48);
    EXPECT_EQ(image.OffsetPixel(base, 1, 2), base + 3 + 32);
    EXPECT_EQ(image.OffsetRows(base, 3), base + 48);
    EXPECT_EQ(image.NextRow(base), base + 16);
    // The const overloads must give the same addresses as the mutable ones.
    const DImage& view = image;
    EXPECT_EQ(view.LockTop(), base);
    EXPECT_EQ(view.GetPixelPtr(1, 1), base + 19);
}

// Row 0 is the last row in memory, at base + (height - 1) * pitch, and moving down a row subtracts
// the pitch.
TEST(DImageReverse, RowZeroIsTheLastRowInMemory)
{
    DImageReverse image;
    ASSERT_TRUE(image.Create(3, 4, 16, DIMG_BGR888));
    std::uint8_t* const base = image.LockBuffer();
    std::uint8_t* const top = image.LockTop();
    EXPECT_EQ(top, base + 3 * 16);
    EXPECT_EQ(image.NextRow(top), base + 2 * 16);
    EXPECT_EQ(image.OffsetRows(top, 3), base);
    // Two pixels right is +6 bytes, and one row down is -16.
    EXPECT_EQ(image.OffsetPixel(top, 2, 1), top + 6 - 16);
    EXPECT_EQ(image.GetPixelPtr(0, 3), base);
    EXPECT_EQ(image.GetPixelPtr(1, 0), top + 3);
    const DImage& asBase = image;
    EXPECT_EQ(asBase.LockTop(), top);
}

// The vector's bytes must all still read 0xAB after the holder is released and destroyed. Explicit
// pitch 10 fits five ARGB4444 pixels. Pitch 0 derives 3 * 3 = 9, rounded up to 12.
TEST(DImageHolder, RawMemoryIsNeverFreedOrTouched)
{
    std::vector<std::uint8_t> memory(4 * 10, 0xAB);
    {
        DImageHolder holder;
        ASSERT_TRUE(holder.Create(memory.data(), 10, DIMG_ARGB4444, 5, 4));
        EXPECT_EQ(holder.LockTop(), memory.data());
        EXPECT_EQ(holder.GetPitch(), 10u);
        EXPECT_EQ(holder.GetWidth(), 5u);
        EXPECT_EQ(holder.GetHeight(), 4u);
        EXPECT_EQ(holder.NextRow(memory.data()), memory.data() + 10);
        EXPECT_TRUE(holder.Release());
        ASSERT_TRUE(holder.Create(memory.data(), 0, DIMG_RGB888, 3, 2));
        EXPECT_EQ(holder.GetPitch(), 12u);
    }
    for (std::uint8_t byte : memory) {
        ASSERT_EQ(byte, 0xAB);
    }
}

// An invalid kind, a zero side or a null pointer is refused, and the holder keeps no buffer.
TEST(DImageHolder, AttachRefusesWhatCannotBeAnImage)
{
    std::uint8_t memory[64] = {};
    DImageHolder holder;
    EXPECT_FALSE(holder.Create(memory, 0, 8, 2, 2));
    EXPECT_FALSE(holder.Create(memory, 0, DIMG_RGB565, 0, 2));
    EXPECT_FALSE(holder.Create(memory, 0, DIMG_RGB565, 2, 0));
    EXPECT_FALSE(holder.Create(nullptr, 0, DIMG_RGB565, 2, 2));
    EXPECT_EQ(holder.LockBuffer(), nullptr);
}

// GetBlock shares ownership of the block, so the holder's pixels stay valid after the DImage that
// made them is destroyed.
TEST(DImageHolder, SharedBlockOutlivesTheImageItCameFrom)
{
    DImageHolder holder;
    {
        DImage image;
        ASSERT_TRUE(image.Create(2, 2, DIMG_RGBA8888));
        image.LockBuffer()[7] = 0x77;
        ASSERT_TRUE(holder.Attach(image.GetBlock(), 2, 2, 0, DIMG_RGBA8888));
        EXPECT_EQ(holder.LockBuffer(), image.LockBuffer());
    }
    EXPECT_EQ(holder.LockBuffer()[7], 0x77); // ASan would report a use after free
    EXPECT_TRUE(holder.Release());
}

} // namespace
