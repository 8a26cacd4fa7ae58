/*
 * Tests the BMP writer and reader through DData streams over in-memory bytes. The writer is
 * checked byte for byte, by round trips through the reader, and in how it reports failure. The
 * reader is checked against hand-built files from Bmp: 24-bit in both row orders, 8-bit palettes,
 * 32-bit with or without masks, and gaps before the rows. Refused files must produce no log text,
 * no pixels, and an unchanged throw flag.
 */
#include "base/dbtl/dexcept.h"
#include "bmp_bytes.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_bitmap.h"
#include "image_probe.h"
#include "image_streams.h"
#include "tests/base/error_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

using dbtl::DData;
using dbtl::DImage;

// True only when the reader reports DimgRead::Done, not for a refusal or any other result.
bool LoadBitmap(const std::string& bytes, DImage& image)
{
    DData stream;
    OpenBytes(stream, bytes);
    return DimgLoadBitmap(image, stream) == DimgRead::Done;
}

// Returns the three bytes of one 24-bit pixel in file order: blue, green, red.
std::string Bgr(std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    return std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
}

// Fills only the width * pixel-bytes part of each row, so any padding up to the pitch keeps its
// contents.
void Fill(DImage& image, std::mt19937& random)
{
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y) {
        std::uint8_t* row = image.GetPixelPtr(0, static_cast<std::int32_t>(y));
        for (std::uint32_t i = 0; i < image.GetWidth() * image.GetPixelBytes(); ++i) {
            row[i] = static_cast<std::uint8_t>(random());
        }
    }
}

// The writer stores 24 bits per pixel with rows bottom-up and drops the alpha of 7. Three pixels
// are 9 bytes padded to 12, so the file is 54 + 2 * 12 = 78 bytes with the rows at offset 54.
TEST(DimgWriteBitmap, ThreeByTwoGivesTheDocumentedBytes)
{
    DImage image;
    ASSERT_TRUE(image.Create(3, 2, DIMG_RGBA8888));
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            std::uint8_t* p = image.GetPixelPtr(x, y);
            p[0] = static_cast<std::uint8_t>(10 * x + 1); // red
            p[1] = static_cast<std::uint8_t>(100 + y);   // green
            p[2] = static_cast<std::uint8_t>(200 + x);   // blue
            p[3] = 7;
        }
    }
    DData stream;
    auto backend = OpenGrowable(stream);
    ASSERT_TRUE(DimgWriteBitmap(stream, image));

    // The 24 zero bytes are the six remaining info fields, from compression to the
    // important-colour count.
    const std::string expectedHeaders = "BM" + Le32(78) + Le32(0) + Le32(54) + Le32(40) + Le32(3) + Le32(2) +
                                        Le16(1) + Le16(24) + std::string(24, '\0');
    std::string bottomRow;
    std::string topRow;
    for (std::uint8_t x = 0; x < 3; ++x) {
        // Image row 1 (green 101) comes first in the file because the rows are stored bottom-up.
        bottomRow += Bgr(200 + x, 101, 10 * x + 1);
        topRow += Bgr(200 + x, 100, 10 * x + 1);
    }
    const std::string padding(3, '\0');
    EXPECT_EQ(backend->bytes, expectedHeaders + bottomRow + padding + topRow + padding);
    EXPECT_FALSE(stream.GetThrow());
}

// Each kind is written and read back. The reader always yields RGBA8888 with alpha 255, so only
// the three colour bytes survive.
TEST(DimgWriteBitmap, RoundTripsEveryByteKindThroughTheReader)
{
    std::mt19937 random(7);
    for (std::uint32_t kind : {DIMG_RGBA8888, DIMG_RGB888, DIMG_BGRA8888, DIMG_BGR888}) {
        SCOPED_TRACE(kind);
        DImage source;
        ASSERT_TRUE(source.Create(5, 3, kind));
        Fill(source, random);
        DData stream;
        auto backend = OpenGrowable(stream);
        ASSERT_TRUE(DimgWriteBitmap(stream, source));

        DImage loaded;
        ASSERT_TRUE(LoadBitmap(backend->bytes, loaded));
        ASSERT_EQ(loaded.GetFormat(), DIMG_RGBA8888);
        ASSERT_EQ(loaded.GetWidth(), 5u);
        ASSERT_EQ(loaded.GetHeight(), 3u);
        const bool redFirst = kind == DIMG_RGBA8888 || kind == DIMG_RGB888;
        for (std::uint32_t y = 0; y < 3; ++y) {
            for (std::uint32_t x = 0; x < 5; ++x) {
                const Bytes s = PixelAt(source, x, y);
                // For BGR-ordered sources, byte 2 is red, so the expected pixel swaps bytes 0 and
                // 2.
                const Bytes expected = redFirst ? Bytes{s[0], s[1], s[2], 255} : Bytes{s[2], s[1], s[0], 255};
                EXPECT_EQ(PixelAt(loaded, x, y), expected) << x << "," << y;
            }
        }
    }
}

// An image with no block writes nothing. The writer logs one line when the stream is not throwing,
// throws DExceptFile when it is, and leaves the flag as the caller set it. A failing backend makes
// it return false without throwing.
TEST(DimgWriteBitmap, FailuresAreLoggedOrThrownAsTheCallerAsked)
{
    ErrorCapture capture;
    DImage never; // no block and no kind
    DData stream;
    auto backend = OpenGrowable(stream);
    EXPECT_FALSE(DimgWriteBitmap(stream, never));
    EXPECT_EQ(capture.LogText(), "[DimgWriteBitmap] \"written\": Write Error\r\n");
    EXPECT_TRUE(backend->bytes.empty());

    stream.SetThrow(true);
    EXPECT_THROW(DimgWriteBitmap(stream, never), dbtl::DExceptFile);
    EXPECT_TRUE(stream.GetThrow());

    DImage image;
    ASSERT_TRUE(image.Create(2, 2, DIMG_BGR888));
    stream.SetThrow(false);
    backend->failWrites = true;
    EXPECT_FALSE(DimgWriteBitmap(stream, image));
    EXPECT_FALSE(stream.GetThrow());
}

TEST(DimgLoadBitmap, TwentyFourBitsBottomUpAndTopDown)
{
    // Two 24-bit pixels are 6 bytes, padded to a row of 8.
    const std::string row0 = Bgr(1, 2, 3) + Bgr(4, 5, 6) + std::string(2, '\0');
    const std::string row1 = Bgr(7, 8, 9) + Bgr(10, 11, 12) + std::string(2, '\0');
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        DImage image;
        // A negative height marks the rows as top-down. With a positive one, the file's first row
        // is the image's last.
        ASSERT_TRUE(LoadBitmap(Bmp().Width(2).Height(topDown ? -2 : 2).Rows(row0 + row1).Bytes(), image));
        EXPECT_EQ(image.GetFormat(), DIMG_RGBA8888);
        const Bytes first{3, 2, 1, 255};
        const Bytes second{9, 8, 7, 255};
        EXPECT_EQ(PixelAt(image, 0, 0), topDown ? first : second);
        EXPECT_EQ(PixelAt(image, 0, 1), topDown ? second : first);
        EXPECT_EQ(PixelAt(image, 1, topDown ? 1 : 0), (Bytes{12, 11, 10, 255}));
    }
}

TEST(DimgLoadBitmap, EightBitPaletteSizes)
{
    std::string palette256;
    for (int i = 0; i < 256; ++i) {
        // Entry i is blue i, green 255 - i, red i/2, so it reads back as RGBA {i/2, 255 - i, i,
        // 255}. Index 5 gives {2, 250, 5, 255}.
        palette256 += Bgr(i, 255 - i, i / 2) + '\0';
    }
    const std::string row = std::string{'\x00', '\x05', '\xFF'} + '\0';
    DImage full;
    ASSERT_TRUE(LoadBitmap(Bmp().Width(3).BitCount(8).Between(palette256).Rows(row).Bytes(), full));
    EXPECT_EQ(PixelAt(full, 1, 0), (Bytes{2, 250, 5, 255}));
    EXPECT_EQ(PixelAt(full, 2, 0), (Bytes{127, 0, 255, 255}));

    // Sixteen entries: 64 palette bytes, then the rows (an implausible
    // bfOffBits is passed over); index 20 names an entry the file lacks.
    const std::string palette16 = palette256.substr(0, 64);
    // Index 3 reads as {1, 252, 3}, index 15 as {7, 240, 15}. Index 20 lies past the 16 entries
    // and reads as black with alpha 255.
    const std::string small = std::string{'\x03', '\x0F', '\x14'} + '\0';
    DImage part;
    ASSERT_TRUE(LoadBitmap(Bmp().Width(3).BitCount(8).ClrUsed(16).OffBits(0).Between(palette16).Rows(small).Bytes(),
                     part));
    EXPECT_EQ(PixelAt(part, 0, 0), (Bytes{1, 252, 3, 255}));
    EXPECT_EQ(PixelAt(part, 1, 0), (Bytes{7, 240, 15, 255}));
    EXPECT_EQ(PixelAt(part, 2, 0), (Bytes{0, 0, 0, 255}));
}

TEST(DimgLoadBitmap, ThirtyTwoBitsKeepAlphaAndSkipOnlyMasksOutsideTheHeader)
{
    // File order is blue, green, red, alpha. The reader returns red first and keeps alpha,
    // including an alpha of zero.
    const std::string pixels = std::string{'\x10', '\x20', '\x30', '\x40'} + std::string{'\x50', '\x60', '\x70', '\x00'};
    const std::string masks = Le32(0xFF0000) + Le32(0xFF00) + Le32(0xFF);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // With a 40-byte header, the 12 mask bytes sit between header and rows and must be skipped. A
    // 108-byte header holds them itself, so the rows follow it directly. OffBits(0) makes the
    // reader find the rows without bfOffBits.
    const Case cases[] = {
        {"plain", Bmp().Width(2).BitCount(32).Rows(pixels).Bytes()},
        {"masks after a 40-byte header",
         Bmp().Width(2).BitCount(32).Compression(3).OffBits(0).Between(masks).Rows(pixels).Bytes()},
        {"masks inside a 108-byte header",
         Bmp().Width(2).BitCount(32).Compression(3).InfoSize(108).OffBits(0).Rows(pixels).Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DImage image;
        ASSERT_TRUE(LoadBitmap(c.bytes, image));
        EXPECT_EQ(PixelAt(image, 0, 0), (Bytes{0x30, 0x20, 0x10, 0x40}));
        EXPECT_EQ(PixelAt(image, 1, 0), (Bytes{0x70, 0x60, 0x50, 0x00}));
    }
}

TEST(DimgLoadBitmap, RowsStartAtAPlausibleOffBits)
{
    const std::string gap = "GAPGAP";
    DImage image;
    // The default bfOffBits is 14 + 40 + 6 = 60, past the six gap bytes, so reading the gap as
    // pixels would give wrong colours.
    ASSERT_TRUE(LoadBitmap(Bmp().Between(gap).Rows(Bgr(1, 2, 3) + '\0').Bytes(), image));
    EXPECT_EQ(PixelAt(image, 0, 0), (Bytes{3, 2, 1, 255}));
}

TEST(DimgLoadBitmap, RefusesWhatItDoesNotReadAndLogsNothing)
{
    ErrorCapture capture;
    const std::string row(4, '\x11');
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The 30000 x 30000 file is only 54 + 6 = 60 bytes. Width 70000 is past the 65535 side limit.
    // The huge info size is beyond the padding cap, so that header runs past the end. Two 24-bit
    // rows of two pixels need 16 bytes, not 12, and 16 palette entries need 64 bytes, not 10.
    const Case cases[] = {
        {"16 bits", Bmp().BitCount(16).Rows(row).Bytes()},
        {"4 bits", Bmp().BitCount(4).Between(std::string(64, '\0')).Rows(row).Bytes()},
        {"1 bit", Bmp().BitCount(1).Between(std::string(8, '\0')).Rows(row).Bytes()},
        {"RLE8", Bmp().BitCount(8).Compression(1).Between(std::string(1024, '\0')).Rows(row).Bytes()},
        {"not a bitmap", std::string("\x89PNG\r\n\x1A\n") + std::string(60, '\0')},
        {"empty", ""},
        {"60 bytes claiming 30000 x 30000", Bmp().Width(30000).Height(30000).Rows("123456").Bytes()},
        {"info header below 40 bytes", Bmp().InfoSize(12).Rows(row).Bytes()},
        {"INT_MIN height", Bmp().Height(INT_MIN).Rows(row).Bytes()},
        {"zero width", Bmp().Width(0).Rows(row).Bytes()},
        {"negative width", Bmp().Width(-4).Rows(row).Bytes()},
        {"width beyond the image limit", Bmp().Width(70000).Rows(std::string(210000, '\0')).Bytes()},
        {"info header past the end", Bmp().InfoSize(0xFFFFFF00u).Rows(row).Bytes()},
        {"rows missing", Bmp().Width(2).Height(2).Rows(std::string(12, '\0')).Bytes()},
        {"palette missing", Bmp().BitCount(8).ClrUsed(16).Between(std::string(10, '\0')).Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DImage image;
        EXPECT_FALSE(LoadBitmap(c.bytes, image));
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(image.LockBuffer(), nullptr);
    }
    // Refusals are silent: none of the cases may write to the log.
    EXPECT_EQ(capture.LogText(), "");
}

TEST(DimgLoadBitmap, EveryTruncationFailsAndLeavesTheImageEmpty)
{
    std::string palette;
    for (int i = 0; i < 4; ++i) {
        palette += Bgr(i, i, i) + '\0';
    }
    // 54 header bytes, 16 palette bytes and two... three rows of 3 indices plus one pad byte give
    // 82 bytes. Every shorter prefix must fail, not only cuts at field boundaries.
    const std::string bytes =
        Bmp().Width(3).Height(3).BitCount(8).ClrUsed(4).Between(palette).Rows(std::string("\x01\x02\x03\0\x03\x02\x01\0\x00\x01\x02\0", 12)).Bytes();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        DImage image;
        EXPECT_FALSE(LoadBitmap(bytes.substr(0, length), image)) << length;
        EXPECT_EQ(image.LockBuffer(), nullptr) << length;
    }
    DImage image;
    EXPECT_TRUE(LoadBitmap(bytes, image));
}

TEST(DimgLoadBitmap, RestoresTheThrowFlag)
{
    for (const bool flag : {false, true}) {
        DData stream;
        // The twelve bytes start with BM but cannot hold the headers, so the reader refuses. It
        // must do so without throwing, even when the flag is set, and must put the flag back.
        OpenBytes(stream, "BM too short");
        stream.SetThrow(flag);
        DImage image;
        EXPECT_EQ(DimgLoadBitmap(image, stream), DimgRead::Refused);
        EXPECT_EQ(stream.GetThrow(), flag);
    }
}

} // namespace
