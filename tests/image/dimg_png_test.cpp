/*
 * Checks DimgLoadPng against PNG byte strings built in memory by WritePng from PngPicture
 * descriptions. Colour types and bit depths load as RGB888 or RGBA8888, with stored alpha equal to
 * 255 minus the PNG alpha, and interlaced pictures load the same as plain ones. Further tests
 * cover the DCI signature variants, damaged ancillary chunks and what gets logged, and truncated
 * streams or headers that lie about the size. A large, highly compressed picture must be refused
 * from its header, and the stream's throw flag must be left set. LoadPng counts a load as
 * successful only when it returns DimgRead::Done.
 */
#include "image/dbtl/dimage.h"
#include "image/load/dimg_png.h"
#include "image_probe.h"
#include "image_streams.h"
#include "png_fixture.h"
#include "tests/base/error_capture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <random>

namespace {

using dbtl::DData;
using dbtl::DImage;

bool LoadPng(const std::string& bytes, DImage& image)
{
    DData stream;
    OpenBytes(stream, bytes);
    return DimgLoadPng(stream, image) == DimgRead::Done;
}

// Width x height samples (or indices) in 0 .. 2^depth - 1, one channel.
std::vector<std::uint16_t> RandomSamples(std::size_t count, int depth, std::mt19937& random)
{
    std::vector<std::uint16_t> samples(count);
    for (auto& sample : samples) {
        // The mask keeps the low depth bits, so depth 16 takes the full 0xFFFF range.
        sample = static_cast<std::uint16_t>(random() & ((1u << depth) - 1));
    }
    return samples;
}

PngPicture Picture(std::uint32_t width, std::uint32_t height, int colourType, int depth,
                   const std::vector<std::uint16_t>& samples)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = colourType;
    picture.bitDepth = depth;
    // The samples split evenly into rows, so perRow is the width times the channel count. Each row
    // is packed at the bit depth on its own.
    const std::size_t perRow = samples.size() / height;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::vector<std::uint16_t> row(samples.begin() + y * perRow, samples.begin() + (y + 1) * perRow);
        const auto packed = PackSamples(row, depth);
        picture.rows.insert(picture.rows.end(), packed.begin(), packed.end());
    }
    return picture;
}

// The ASSERTs here return only from this helper, so its caller keeps running after a mismatch.
void ExpectSameImage(const DImage& a, const DImage& b)
{
    ASSERT_EQ(a.GetFormat(), b.GetFormat());
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (std::uint32_t y = 0; y < a.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < a.GetWidth(); ++x) {
            ASSERT_EQ(PixelAt(a, x, y), PixelAt(b, x, y)) << x << "," << y;
        }
    }
}

TEST(DimgLoadPng, RgbAndRgbaWithInvertedAlpha)
{
    const std::vector<std::uint16_t> rgb{10, 20, 30, 40, 50, 60};
    DImage image;
    ASSERT_TRUE(LoadPng(WritePng(Picture(2, 1, PNG_COLOR_TYPE_RGB, 8, rgb)), image));
    EXPECT_EQ(image.GetFormat(), DIMG_RGB888);
    EXPECT_EQ(PixelAt(image, 1, 0), (Bytes{40, 50, 60}));

    const std::vector<std::uint16_t> rgba{1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 100};
    DImage alpha;
    ASSERT_TRUE(LoadPng(WritePng(Picture(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba)), alpha));
    EXPECT_EQ(alpha.GetFormat(), DIMG_RGBA8888);
    // PNG alphas 255, 0 and 100 are stored as 0, 255 and 155.
    EXPECT_EQ(PixelAt(alpha, 0, 0), (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(PixelAt(alpha, 1, 0), (Bytes{4, 5, 6, 255}));
    EXPECT_EQ(PixelAt(alpha, 2, 0), (Bytes{7, 8, 9, 155}));
}

TEST(DimgLoadPng, GreyDepthsExpandToEqualChannels)
{
    std::mt19937 random(3);
    for (const int depth : {1, 2, 4, 8, 16}) {
        SCOPED_TRACE(depth);
        const auto samples = RandomSamples(7 * 3, depth, random);
        DImage image;
        ASSERT_TRUE(LoadPng(WritePng(Picture(7, 3, PNG_COLOR_TYPE_GRAY, depth, samples)), image));
        EXPECT_EQ(image.GetFormat(), DIMG_RGB888);
        for (std::uint32_t i = 0; i < samples.size(); ++i) {
            // Lower depths scale to 0..255 with integer division, so a 2-bit sample of 1 becomes
            // 255 / 3 = 85. At 16 bits only the high byte is kept.
            const std::uint32_t full = depth == 16 ? samples[i] >> 8 : samples[i] * 255 / ((1u << depth) - 1);
            const auto v = static_cast<std::uint8_t>(full);
            ASSERT_EQ(PixelAt(image, i % 7, i / 7), (Bytes{v, v, v})) << i;
        }
    }
}

TEST(DimgLoadPng, SixteenBitColourKeepsTheHighBytes)
{
    const std::vector<std::uint16_t> samples{0x1234, 0xABCD, 0xFF00, 0x00FF, 0x8080, 0x7F7F, 0xFFFF, 0x0001};
    DImage image;
    ASSERT_TRUE(LoadPng(WritePng(Picture(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, samples)), image));
    // High bytes are kept, and alpha is inverted as well: PNG alphas 0x00FF and 0x0001 both have
    // high byte 0, so both are stored as 0xFF.
    EXPECT_EQ(PixelAt(image, 0, 0), (Bytes{0x12, 0xAB, 0xFF, 0xFF}));
    EXPECT_EQ(PixelAt(image, 1, 0), (Bytes{0x80, 0x7F, 0xFF, 0xFF}));
}

TEST(DimgLoadPng, PalettesWithAndWithoutTransparency)
{
    std::mt19937 random(5);
    for (const int depth : {1, 2, 4, 8}) {
        for (const bool transparency : {false, true}) {
            SCOPED_TRACE(testing::Message() << depth << (transparency ? " with tRNS" : ""));
            const std::uint32_t entries = 1u << depth;
            auto samples = RandomSamples(5 * 4, depth, random);
            PngPicture picture = Picture(5, 4, PNG_COLOR_TYPE_PALETTE, depth, samples);
            for (std::uint32_t i = 0; i < entries * 3; ++i) {
                picture.palette.push_back(static_cast<std::uint8_t>(random()));
            }
            // The chunk covers half the entries; the rest are opaque.
            for (std::uint32_t i = 0; transparency && i < std::max(1u, entries / 2); ++i) {
                picture.paletteAlpha.push_back(static_cast<std::uint8_t>(random()));
            }
            DImage image;
            ASSERT_TRUE(LoadPng(WritePng(picture), image));
            EXPECT_EQ(image.GetFormat(), transparency ? DIMG_RGBA8888 : DIMG_RGB888);
            for (std::uint32_t i = 0; i < samples.size(); ++i) {
                const std::uint16_t index = samples[i];
                Bytes expected(picture.palette.begin() + 3 * index, picture.palette.begin() + 3 * index + 3);
                if (transparency) {
                    const std::uint8_t alpha =
                        index < picture.paletteAlpha.size() ? picture.paletteAlpha[index] : 255;
                    expected.push_back(static_cast<std::uint8_t>(255 - alpha));
                }
                ASSERT_EQ(PixelAt(image, i % 5, i / 5), expected) << i;
            }
        }
    }
}

TEST(DimgLoadPng, GreyWithATransparentValue)
{
    PngPicture picture = Picture(3, 1, PNG_COLOR_TYPE_GRAY, 8, {9, 200, 9});
    // Pixels equal to the transparent value 9 get PNG alpha 0, stored as 255. The others get
    // stored alpha 0.
    picture.transparentGrey = 9;
    DImage image;
    ASSERT_TRUE(LoadPng(WritePng(picture), image));
    EXPECT_EQ(image.GetFormat(), DIMG_RGBA8888);
    EXPECT_EQ(PixelAt(image, 0, 0), (Bytes{9, 9, 9, 255}));
    EXPECT_EQ(PixelAt(image, 1, 0), (Bytes{200, 200, 200, 0}));
}

TEST(DimgLoadPng, InterlacedEqualsNonInterlaced)
{
    std::mt19937 random(11);
    struct Case {
        int colourType;
        int depth;
        int channels;
    };
    for (const Case c : {Case{PNG_COLOR_TYPE_RGB, 8, 3}, Case{PNG_COLOR_TYPE_RGB_ALPHA, 8, 4},
                         Case{PNG_COLOR_TYPE_GRAY, 2, 1}, Case{PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2}}) {
        SCOPED_TRACE(testing::Message() << c.colourType << "/" << c.depth);
        // 13 x 11 is not a multiple of the 8 x 8 interlace block, so the passes cover uneven,
        // partial areas.
        PngPicture picture = Picture(13, 11, c.colourType, c.depth, RandomSamples(13 * 11 * c.channels, c.depth, random));
        DImage plain;
        ASSERT_TRUE(LoadPng(WritePng(picture), plain));
        picture.interlaced = true;
        DImage interlaced;
        ASSERT_TRUE(LoadPng(WritePng(picture), interlaced));
        ExpectSameImage(plain, interlaced);
    }
}

TEST(DimgLoadPng, DciSignaturesPlainAndScrambled)
{
    std::mt19937 random(13);
    const std::string png = WritePng(Picture(9, 6, PNG_COLOR_TYPE_RGB_ALPHA, 8, RandomSamples(9 * 6 * 4, 8, random)));
    DImage reference;
    ASSERT_TRUE(LoadPng(png, reference));
    for (const bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled);
        const std::string dci = ToDci(png, scrambled);
        DImage image;
        ASSERT_TRUE(LoadPng(dci, image));
        ExpectSameImage(reference, image);
        // The other variant's reading of the same bytes fails.
        std::string swapped = dci;
        // Giving the body the other variant's 8-byte head must fail, and no buffer may be left in
        // the image.
        swapped.replace(0, 8, ToDci(png, !scrambled).substr(0, 8));
        DImage wrong;
        EXPECT_FALSE(LoadPng(swapped, wrong));
        EXPECT_EQ(wrong.LockBuffer(), nullptr);
    }
}

TEST(DimgLoadPng, ABadDciTailFailsBeforeLibpngWithNothingLogged)
{
    ErrorCapture capture;
    const std::string png = WritePng(Picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    // Each head stands in for the 8-byte PNG signature that substr(8) removes. Every load must
    // fail and write nothing to the log.
    for (const char* head : {"DCI\x88\x99\xAA\xBB\xCD", "DCI\xCC\xBB\xAA\x99\x89", "DCI\x88", "DCJ\x88\x99\xAA\xBB\xCC"}) {
        DImage image;
        EXPECT_FALSE(LoadPng(std::string(head) + png.substr(8), image));
    }
    EXPECT_EQ(capture.LogText(), "");
}

std::string Compressed(const std::string& data)
{
    // compressBound gives the worst-case output size. compress writes the real size back into
    // size, and the string is then trimmed to it.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size());
    out.resize(size);
    return out;
}

TEST(DimgLoadPng, AncillaryChunkProblems)
{
    ErrorCapture capture;
    const std::string png = WritePng(Picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    DImage damaged;
    // The trailing 1 produces a chunk whose CRC does not match, as the expected log line shows.
    // The failed load must leave no buffer.
    EXPECT_FALSE(LoadPng(InsertChunk(png, "tEXt", std::string("Title\0x", 7), 1), damaged));
    EXPECT_EQ(damaged.LockBuffer(), nullptr);
    EXPECT_NE(capture.LogText().find("[Error] tEXt: CRC error"), std::string::npos) << capture.LogText();

    // A colour profile that libpng finds wrong is dropped with a warning;
    // the picture loads. The same chunk with a damaged CRC does not.
    const std::string iccp = std::string("icc\0\0", 5) + Compressed(std::string(200, '\x01'));
    DImage profiled;
    ASSERT_TRUE(LoadPng(InsertChunk(png, "iCCP", iccp), profiled));
    EXPECT_EQ(PixelAt(profiled, 0, 0), (Bytes{1, 2, 3}));
    EXPECT_NE(capture.LogText().find("[Warn] iCCP: "), std::string::npos) << capture.LogText();
    DImage damagedProfile;
    EXPECT_FALSE(LoadPng(InsertChunk(png, "iCCP", iccp, 1), damagedProfile));
}

std::string WithSize(const std::string& png, std::uint32_t width, std::uint32_t height)
{
    // Offset 12 starts the 17 bytes of the IHDR type and data, just after the 8-byte signature and
    // the 4-byte length. Width and height are big-endian at header offsets 4 and 8, and the CRC
    // over those 17 bytes follows at offset 29.
    std::string header = png.substr(12, 17); // "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = static_cast<char>(width >> (24 - 8 * i));
        header[8 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(header.data()), header.size()));
    std::string out = png;
    out.replace(12, 17, header);
    for (int i = 0; i < 4; ++i) {
        out[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    return out;
}

TEST(DimgLoadPng, TruncationsAndLyingHeadersFail)
{
    std::mt19937 random(17);
    const std::string png = WritePng(Picture(6, 5, PNG_COLOR_TYPE_RGB, 8, RandomSamples(6 * 5 * 3, 8, random)));
    // Every proper prefix of the file, from zero bytes upward, must fail and leave the image
    // without a buffer.
    for (std::size_t length = 0; length < png.size(); ++length) {
        DImage image;
        EXPECT_FALSE(LoadPng(png.substr(0, length), image)) << length;
        EXPECT_EQ(image.LockBuffer(), nullptr) << length;
    }
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
    };
    for (const Case c : {Case{"30000 x 30000 from a few bytes", 30000, 30000},
                         Case{"8000 x 8000 from a few bytes", 8000, 8000}, Case{"wider than any image", 70000, 1},
                         Case{"zero height", 6, 0}}) {
        SCOPED_TRACE(c.name);
        CreateCountingImage image;
        EXPECT_FALSE(LoadPng(WithSize(png, c.width, c.height), image));
        // CreateCountingImage counts Create calls. None may happen, so each size must be refused
        // before any allocation.
        EXPECT_EQ(image.creates, 0);
    }
}

// 2 KB of 1-bit zeros claim 4096 x 4096 pixels, 48 MiB decoded; the reader
// refuses them from the header, having read none of the image data.
TEST(DimgLoadPng, ABombIsRefusedBeforeItsImageDataIsRead)
{
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        PngPicture picture;
        picture.width = 4096;
        picture.height = 4096;
        picture.colourType = PNG_COLOR_TYPE_GRAY;
        picture.bitDepth = 1;
        picture.interlaced = interlaced;
        // At 1 bit per pixel, a 4096-pixel row is 512 bytes.
        picture.rows.assign(4096 * 512, 0);
        const std::string png = WritePng(picture);
        ASSERT_LT(png.size(), 20000u);
        DData stream;
        OpenBytes(stream, png);
        CreateCountingImage image;
        EXPECT_EQ(DimgLoadPng(stream, image), DimgRead::Refused);
        EXPECT_EQ(image.creates, 0);
        // This offset is just past the IDAT chunk's type, so the stream must not have moved beyond
        // it into the image data.
        const std::size_t imageData = png.find("IDAT") + 4;
        EXPECT_LE(stream.Tell(), static_cast<std::int64_t>(imageData));
    }
}

TEST(DimgLoadPng, RestoresTheThrowFlag)
{
    const std::string png = WritePng(Picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    // The full file loads and the 40-byte prefix fails. Either way the throw flag, set beforehand,
    // must still be set afterwards.
    for (const std::string& bytes : {png, png.substr(0, 40)}) {
        DData stream;
        OpenBytes(stream, bytes);
        stream.SetThrow(true);
        DImage image;
        EXPECT_EQ(DimgLoadPng(stream, image) == DimgRead::Done, bytes.size() == png.size());
        EXPECT_TRUE(stream.GetThrow());
    }
}

} // namespace
