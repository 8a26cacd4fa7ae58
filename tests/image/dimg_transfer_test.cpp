/*
 * Tests the direct transfers, which do no filtering. They cover which source pixel each stretched
 * destination pixel picks along rows and columns, zero sizes, clipping of negative origins, kinds
 * outside the range and released images, the order of locks, bottom-up images, and the colour,
 * alpha and constant-alpha forms. CountingImage overrides row stepping, locking and the reported
 * kind. It counts row steps and locks on each image and logs lock events into one static list that
 * all instances share. That lets a test see whether a call stepped rows or took locks, not just
 * whether it wrote pixels.
 */
#include "image/dbtl/dimage.h"
#include "image/dbtl/dimage_reverse.h"
#include "image/dimg_blit.h"
#include "image/dimg_transfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An image that counts the row operations and locks made on it.
class CountingImage : public dbtl::DImage {
public:
    using DImage::LockTop;
    using DImage::NextRow;
    using DImage::OffsetRows;

    // The using declarations keep any base overloads of these names visible beside the overrides.
    // The counters are mutable because NextRow and OffsetRows are const.
    std::uint8_t* NextRow(std::uint8_t* row) const override
    {
        ++nextRows;
        return DImage::NextRow(row);
    }
    std::uint8_t* OffsetRows(std::uint8_t* row, std::int32_t rows) const override
    {
        ++offsetRows;
        return DImage::OffsetRows(row, rows);
    }
    std::uint8_t* LockTop() override
    {
        ++locks;
        events.push_back(name + " lock");
        return DImage::LockTop();
    }
    // Only counts and logs the unlock; the base Unlock is not called from here.
    void Unlock() override
    {
        ++unlocks;
        events.push_back(name + " unlock");
    }
    // A formatOverride of 0 means no override, so the image reports the kind it was created with.
    std::uint32_t GetFormat() const override { return formatOverride != 0 ? formatOverride : DImage::GetFormat(); }

    mutable int nextRows = 0;
    mutable int offsetRows = 0;
    int locks = 0;
    int unlocks = 0;
    std::uint32_t formatOverride = 0;
    std::string name;
    // One list for every instance, so a test must clear it before recording its own lock order.
    static inline std::vector<std::string> events;
};

// Fills a DIMG_RGBA8888 image so that pixel (x, y) holds R = x, G = y.
void FillCoordinates(dbtl::DImage& image)
{
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < image.GetWidth(); ++x) {
            // R and G keep only the low 8 bits of x and y, so the images stay at most 256 wide and
            // high. Alpha 0xFF marks a written pixel against destinations filled with 0.
            std::uint8_t* p = image.GetPixelPtr(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 0;
            p[3] = 0xFF;
        }
    }
}

void Fill(dbtl::DImage& image, std::uint8_t value)
{
    // Covers pitch times height, so any padding at the end of each row is filled too.
    std::memset(image.LockBuffer(), value, std::size_t{image.GetPitch()} * image.GetHeight());
}

TEST(DimgTransferStretch, SelectionTableAlongRowsAndColumns)
{
    struct Case {
        std::uint32_t d, s;
        std::vector<int> picks;
    };
    const Case cases[] = {
        {4, 4, {0, 1, 2, 3}},
        {4, 2, {0, 0, 1, 1}},
        {3, 2, {0, 1, 1}},
        {5, 3, {0, 1, 1, 2, 2}},
        {6, 2, {0, 0, 1, 1, 1, 1}},
        {7, 3, {0, 0, 1, 1, 2, 2, 2}},
        {10, 4, {0, 0, 1, 1, 2, 2, 2, 3, 3, 3}},
        {2, 3, {0, 1}},
        {2, 4, {0, 2}},
        {3, 5, {0, 2, 3}},
        {3, 8, {0, 3, 5}},
        {1, 5, {0}},
        {5, 1, {0, 0, 0, 0, 0}},
    };
    // The same case runs once as a one-row image and once as a one-column image. R carries x along
    // the row and G carries y down the column, so both axes must pick the same sources. For
    // example, 3 from 8 picks 0, 3 and 5, and 7 from 3 ends on 2, never past the last source.
    for (const Case& c : cases) {
        dbtl::DImage wideSource;
        dbtl::DImage wideDestination;
        ASSERT_TRUE(wideSource.Create(c.s, 1, DIMG_RGBA8888));
        ASSERT_TRUE(wideDestination.Create(c.d, 1, DIMG_RGBA8888));
        FillCoordinates(wideSource);
        DimgBlit(wideDestination, wideSource, c.d, 1, c.s, 1, 0);

        dbtl::DImage tallSource;
        dbtl::DImage tallDestination;
        ASSERT_TRUE(tallSource.Create(1, c.s, DIMG_RGBA8888));
        ASSERT_TRUE(tallDestination.Create(1, c.d, DIMG_RGBA8888));
        FillCoordinates(tallSource);
        DimgBlit(tallDestination, tallSource, 1, c.d, 1, c.s, 0);

        std::vector<int> columns;
        std::vector<int> rows;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.d); ++i) {
            columns.push_back(wideDestination.GetPixelPtr(i, 0)[0]);
            rows.push_back(tallDestination.GetPixelPtr(0, i)[1]);
        }
        EXPECT_EQ(columns, c.picks) << c.d << " from " << c.s;
        EXPECT_EQ(rows, c.picks) << c.d << " from " << c.s;
    }
}

TEST(DimgTransferStretch, OneAxisEqualStillStretchesTheOther)
{
    dbtl::DImage source;
    dbtl::DImage destination;
    ASSERT_TRUE(source.Create(4, 5, DIMG_RGBA8888));
    ASSERT_TRUE(destination.Create(8, 5, DIMG_RGBA8888));
    FillCoordinates(source);
    // Only the width changes, 8 from 4, so x picks x / 2 while y passes straight through.
    DimgBlit(destination, source, 8, 5, 4, 5, 0);
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(destination.GetPixelPtr(x, y)[0], x / 2);
            EXPECT_EQ(destination.GetPixelPtr(x, y)[1], y);
        }
    }
}

TEST(DimgTransferStretch, AnyZeroSizeTouchesNothing)
{
    CountingImage source;
    CountingImage destination;
    ASSERT_TRUE(source.Create(4, 4, DIMG_RGBA8888));
    ASSERT_TRUE(destination.Create(4, 4, DIMG_RGBA8888));
    Fill(destination, 0x11);
    const std::uint32_t sizes[][4] = {{0, 4, 2, 2}, {4, 0, 2, 2}, {4, 4, 0, 2}, {4, 4, 2, 0}};
    // A zero in any one of the four sizes must end the call before any row is offset. LockBuffer
    // is used rather than LockTop, so the lock counters are not touched.
    for (const auto& s : sizes) {
        DimgTransferStretch<DimgOp::Blit, DIMG_RGBA8888, DIMG_RGBA8888>(destination.LockBuffer(), destination, s[0],
                                                                          s[1], source.LockBuffer(), source, s[2],
                                                                          s[3], 0);
    }
    EXPECT_EQ(destination.offsetRows + source.offsetRows, 0);
    EXPECT_EQ(destination.LockBuffer()[0], 0x11);
}

TEST(DimgTransferRect, ClippedWidthZeroWalksRowsAndWritesNothing)
{
    CountingImage source;
    CountingImage destination;
    ASSERT_TRUE(source.Create(4, 3, DIMG_BGR888));
    ASSERT_TRUE(destination.Create(4, 3, DIMG_BGR888));
    Fill(source, 0x22);
    Fill(destination, 0x11);
    // Destination x 4 on a 4-wide image clips the width to 0. The three rows are still walked on
    // both sides, one NextRow each, but no byte is written.
    DimgTransferRect<DimgOp::Blit, DIMG_BGR888, DIMG_BGR888>(destination, destination.LockTop(), 4, 0, source,
                                                             source.LockTop(), 0, 0, 2, 3, 0);
    EXPECT_EQ(destination.nextRows, 3);
    EXPECT_EQ(source.nextRows, 3);
    EXPECT_EQ(destination.LockBuffer()[0], 0x11);

    destination.nextRows = 0;
    // With the leading argument 0, the converter's Block makes no NextRow call at all.
    DimgConverter<DimgOp::Blit, DIMG_BGR888, DIMG_BGR888>::Block(0, destination.LockBuffer(), destination,
                                                                source.LockBuffer(), source, 4, 0);
    EXPECT_EQ(destination.nextRows, 0);
}

TEST(DimgTransferRect, NegativeOriginsAreClippedOnBothSides)
{
    dbtl::DImage source;
    dbtl::DImage destination;
    ASSERT_TRUE(source.Create(6, 6, DIMG_RGBA8888));
    ASSERT_TRUE(destination.Create(6, 6, DIMG_RGBA8888));
    FillCoordinates(source);
    Fill(destination, 0);
    // Destination x -2, source x -3: destination column 1 meets source column 0.
    DimgTransferRect<DimgOp::Blit, DIMG_RGBA8888, DIMG_RGBA8888>(destination, destination.LockTop(), -2, 0, source,
                                                                 source.LockTop(), -3, 0, 5, 1, 0);
    EXPECT_EQ(destination.GetPixelPtr(0, 0)[3], 0);
    EXPECT_EQ(destination.GetPixelPtr(1, 0)[3], 0xFF);
    EXPECT_EQ(destination.GetPixelPtr(1, 0)[0], 0);
    EXPECT_EQ(destination.GetPixelPtr(2, 0)[0], 1);
    EXPECT_EQ(destination.GetPixelPtr(3, 0)[3], 0);
}

TEST(DimgBlit, InvalidKindLocksNothing)
{
    CountingImage source;
    CountingImage destination;
    ASSERT_TRUE(source.Create(2, 2, DIMG_RGBA8888));
    ASSERT_TRUE(destination.Create(2, 2, DIMG_RGBA8888));
    Fill(destination, 0x33);
    // A source reporting kind 8, then a destination reporting 0xFFFFFFFF, must be turned down by
    // each form before any lock or unlock, and the destination's bytes stay as filled.
    source.formatOverride = 8;
    DimgBlit(destination, source, 2, 2, 2, 2, 0);
    DimgBlitSetAlpha(destination, source, 2, 2, 2, 2, 0);
    source.formatOverride = 0;
    destination.formatOverride = 0xFFFFFFFFu;
    DimgBlitColor(destination, source, 2, 2, 2, 2, 0);
    DimgBlitAlpha(destination, source, 2, 2, 2, 2, 0);
    EXPECT_EQ(source.locks + destination.locks + source.unlocks + destination.unlocks, 0);
    EXPECT_EQ(destination.LockBuffer()[0], 0x33);

    dbtl::DImage neverCreated;
    // A source that was never created likewise makes the call end before the destination is
    // locked.
    DimgBlit(destination, neverCreated, 2, 2, 2, 2, 0);
    EXPECT_EQ(destination.locks, 0);
}

TEST(DimgBlit, ReleasedImagesKeepTheirKindButReceiveAndGiveNothing)
{
    dbtl::DImage released;
    ASSERT_TRUE(released.Create(4, 4, DIMG_BGRA8888));
    ASSERT_TRUE(released.Release());
    dbtl::DImageReverse releasedReverse;
    ASSERT_TRUE(releasedReverse.Create(4, 4, DIMG_RGB888));
    ASSERT_TRUE(releasedReverse.Release());
    dbtl::DImage image;
    ASSERT_TRUE(image.Create(4, 4, DIMG_RGB565));
    Fill(image, 0x44);
    // Released images, plain and bottom-up, are used as destination and as source, stretched or
    // not. The image on the other side keeps its fill in each case.
    DimgBlit(released, image, 4, 4, 4, 4, 0);
    DimgBlit(releasedReverse, image, 4, 4, 2, 2, 0);
    DimgBlit(image, released, 4, 4, 4, 4, 0);
    DimgBlitColor(image, releasedReverse, 4, 4, 8, 8, 0);
    EXPECT_EQ(image.LockBuffer()[0], 0x44);
}

TEST(DimgBlit, LocksDestinationFirstAndUnlocksItLast)
{
    CountingImage source;
    CountingImage destination;
    source.name = "source";
    destination.name = "destination";
    ASSERT_TRUE(source.Create(2, 2, DIMG_RGBA8888));
    ASSERT_TRUE(destination.Create(2, 2, DIMG_RGBA8888));
    // Clears the shared log first so that only this call's four events are compared. The order
    // must nest: destination locked first and unlocked last.
    CountingImage::events.clear();
    DimgBlit(destination, source, 0, 0, 0, 0, 0); // empty, but still locked and unlocked
    const std::vector<std::string> expected = {"destination lock", "source lock", "source unlock",
                                               "destination unlock"};
    EXPECT_EQ(CountingImage::events, expected);
}

TEST(DimgBlit, RgbIntoRgbaIsOpaque)
{
    dbtl::DImage source;
    dbtl::DImage destination;
    ASSERT_TRUE(source.Create(3, 2, DIMG_RGB888));
    ASSERT_TRUE(destination.Create(3, 2, DIMG_RGBA8888));
    for (std::int32_t i = 0; i < 6; ++i) {
        std::uint8_t* p = source.GetPixelPtr(i % 3, i / 3);
        p[0] = static_cast<std::uint8_t>(i);
        p[1] = static_cast<std::uint8_t>(10 + i);
        p[2] = static_cast<std::uint8_t>(20 + i);
    }
    Fill(destination, 0);
    // The source has no alpha, so every destination pixel gets alpha 255 over the zero fill.
    DimgBlit(destination, source, 3, 2, 3, 2, 0);
    for (std::int32_t i = 0; i < 6; ++i) {
        const std::uint8_t* p = destination.GetPixelPtr(i % 3, i / 3);
        EXPECT_EQ(p[0], i);
        EXPECT_EQ(p[1], 10 + i);
        EXPECT_EQ(p[2], 20 + i);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(DimgBlit, StretchesASmallerSourceIntoItsProportionalShare)
{
    dbtl::DImage source;
    dbtl::DImage destination;
    ASSERT_TRUE(source.Create(40, 40, DIMG_RGBA8888));
    ASSERT_TRUE(destination.Create(100, 100, DIMG_RGBA8888));
    FillCoordinates(source);
    Fill(destination, 0);
    // Asking for 50 × 50 source pixels into 100 × 100 sets a 2:1 scale. The 40 × 40 source fills
    // only columns and rows 0 to 79, each picking x / 2 and y / 2. Everything beyond keeps alpha
    // 0.
    DimgBlit(destination, source, 100, 100, 50, 50, 0);
    for (std::int32_t y = 0; y < 100; ++y) {
        for (std::int32_t x = 0; x < 100; ++x) {
            const std::uint8_t* p = destination.GetPixelPtr(x, y);
            if (x < 80 && y < 80) {
                ASSERT_EQ(p[0], x / 2) << x << "," << y;
                ASSERT_EQ(p[1], y / 2) << x << "," << y;
                ASSERT_EQ(p[3], 0xFF);
            } else {
                ASSERT_EQ(p[3], 0) << x << "," << y;
            }
        }
    }
}

TEST(DimgBlit, ReversedImagesSeeThePictureTheRightWayUp)
{
    dbtl::DImage source;
    ASSERT_TRUE(source.Create(5, 4, DIMG_RGBA8888));
    FillCoordinates(source);
    dbtl::DImageReverse reversed;
    ASSERT_TRUE(reversed.Create(5, 4, DIMG_BGR888));
    DimgBlit(reversed, source, 5, 4, 5, 4, 0);
    // Row 0 of the picture is the last row in memory: B, G, R with R = x, G = y.
    const std::uint8_t* lastRow = reversed.LockBuffer() + 3 * reversed.GetPitch();
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(lastRow[3 * x + 2], x);
        EXPECT_EQ(lastRow[3 * x + 1], 0);
    }
    EXPECT_EQ(reversed.LockBuffer()[1], 3);

    // And back out of it, straight and stretched.
    dbtl::DImage copy;
    ASSERT_TRUE(copy.Create(5, 4, DIMG_RGBA8888));
    // Copying back out must give the source's bytes, pitch padding included. Doubling picks source
    // (4, 3) for destination (9, 7) and source row 0 for destination row 1.
    DimgBlit(copy, reversed, 5, 4, 5, 4, 0);
    EXPECT_EQ(0, std::memcmp(copy.LockBuffer(), source.LockBuffer(), std::size_t{source.GetPitch()} * 4));
    dbtl::DImage doubled;
    ASSERT_TRUE(doubled.Create(10, 8, DIMG_RGBA8888));
    DimgBlit(doubled, reversed, 10, 8, 5, 4, 0);
    EXPECT_EQ(doubled.GetPixelPtr(9, 7)[0], 4);
    EXPECT_EQ(doubled.GetPixelPtr(9, 7)[1], 3);
    EXPECT_EQ(doubled.GetPixelPtr(0, 1)[1], 0);
}

TEST(DimgBlit, ColourThenAlphaAssemblesATexture)
{
    dbtl::DImage colour;
    dbtl::DImage mask;
    dbtl::DImage texture;
    ASSERT_TRUE(colour.Create(4, 2, DIMG_RGB888));
    ASSERT_TRUE(mask.Create(4, 2, DIMG_RGB888));
    ASSERT_TRUE(texture.Create(4, 2, DIMG_BGRA8888));
    for (std::int32_t i = 0; i < 8; ++i) {
        std::uint8_t* c = colour.GetPixelPtr(i % 4, i / 4);
        c[0] = 100;
        c[1] = 110;
        c[2] = static_cast<std::uint8_t>(i);
        std::uint8_t* m = mask.GetPixelPtr(i % 4, i / 4);
        m[0] = m[1] = m[2] = static_cast<std::uint8_t>(30 * i);
    }
    // The fill 0x5C would show in any byte that neither call wrote. Colour then moves RGB888's R,
    // G and B into BGRA bytes 2, 1 and 0, and the mask's grey value becomes alpha.
    Fill(texture, 0x5C);
    DimgBlitColor(texture, colour, 4, 2, 4, 2, 0);
    DimgBlitAlpha(texture, mask, 4, 2, 4, 2, 0);
    for (std::int32_t i = 0; i < 8; ++i) {
        const std::uint8_t* t = texture.GetPixelPtr(i % 4, i / 4);
        EXPECT_EQ(t[0], i);
        EXPECT_EQ(t[1], 110);
        EXPECT_EQ(t[2], 100);
        EXPECT_EQ(t[3], 30 * i);
    }
}

TEST(DimgBlit, SetAlphaNarrowsTheConstant)
{
    struct Case {
        std::uint32_t kind;
        std::uint8_t alpha;
        std::uint16_t alphaBits;
    };
    const Case cases[] = {
        {DIMG_ARGB1555, 255, 0x8000}, {DIMG_ARGB1555, 128, 0x8000}, {DIMG_ARGB1555, 127, 0x0000},
        {DIMG_ARGB4444, 0x9A, 0x9000}, {DIMG_ARGB4444, 0x0F, 0x0000},
    };
    // Source and colour bits are 0 and the destination starts all 0xFF, so the word read back
    // holds only the narrowed alpha. For 1555, 128 and above sets bit 15 while 127 clears it. For
    // 4444, the top nibble is kept, so 0x9A gives 0x9000 and 0x0F gives 0.
    for (const Case& c : cases) {
        dbtl::DImage source;
        dbtl::DImage destination;
        ASSERT_TRUE(source.Create(2, 1, DIMG_RGB565));
        ASSERT_TRUE(destination.Create(2, 1, c.kind));
        Fill(source, 0);
        Fill(destination, 0xFF);
        DimgBlitSetAlpha(destination, source, 2, 1, 2, 1, c.alpha);
        const std::uint8_t* p = destination.LockBuffer();
        EXPECT_EQ(p[0] | (p[1] << 8), c.alphaBits) << c.kind << " " << int{c.alpha};
    }
}

} // namespace
