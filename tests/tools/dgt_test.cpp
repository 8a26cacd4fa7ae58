/*
 * Tests the DXT block encoder, the writer of .dgt texture files and the dgt command by decoding
 * what they produce and checking the result, never by comparing encoded bytes. paint builds
 * RGBA8888 images from a per-pixel rule, while decodeLevel and psnr turn encoded levels back into
 * pixels and score them. The writer tests read each built file through l3dGetTextureData, the
 * engine's reader. They compare the raw member exactly against a stretch-then-mipmap reduction
 * computed here, and each compressed level by PSNR. The command tests write PNGs into a temporary
 * directory and run RunDgtCommand with captured streams, checking exit codes, messages and the
 * info text.
 */
#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "image/dimg_merge_alpha.h"
#include "image/dimg_mipmap_blit.h"
#include "image/dimg_stretch_blit.h"
#include "image/load/dimg_load.h"
#include "render/device/l3dtexture_data.h"
#include "tests/tools/dxt_decode.h"
#include "tools/dgt/dgt_command.h"
#include "tools/dgt/dgt_writer.h"
#include "tools/dgt/dxt_encoder.h"
#include "tools/dgt/png_encoder.h"
#include "tools/dmf/dmf_writer.h"
#include "tools/file_input.h"
#include "tools/file_output.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

using Rgba = std::array<uint8_t, 4>;
using PixelRule = std::function<Rgba(uint32_t x, uint32_t y)>;

// The rule is called once per pixel in row order and its four bytes are copied as they stand, so
// red comes first. An ASSERT here returns only from paint, not from the calling test.
void paint(dbtl::DImage& image, uint32_t width, uint32_t height, const PixelRule& rule)
{
    ASSERT_TRUE(image.Create(width, height, DIMG_RGBA8888));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba pixel = rule(x, y);
            std::memcpy(image.GetPixelPtr(static_cast<int32_t>(x), static_cast<int32_t>(y)), pixel.data(), 4);
        }
    }
}

// Reads four bytes at the pixel, so it only fits four-byte formats such as the RGBA8888 images
// paint and decodeLevel create.
Rgba pixelOf(const dbtl::DImage& image, uint32_t x, uint32_t y)
{
    const uint8_t* at = image.GetPixelPtr(static_cast<int32_t>(x), static_cast<int32_t>(y));
    return {at[0], at[1], at[2], at[3]};
}

// The 8-bit colour a 565 value decodes to.
Rgba widened(uint16_t value)
{
    // The shift by 11 needs no mask because the value is 16 bits. Each channel is widened by
    // repeating its high bits in the low ones, so 31 gives 248|7 = 255 and green 63 gives 252|15 =
    // 255, while 0 stays 0.
    const int r = value >> 11, g = value >> 5 & 63, b = value & 31;
    return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
            static_cast<uint8_t>(b << 3 | b >> 2), 255};
}

// Decodes a level of rows of blocks into an image of its size.
void decodeLevel(const std::string& blocks, uint32_t side, bool alpha, dbtl::DImage& out)
{
    // Levels are square here, so one side gives both dimensions.
    ASSERT_TRUE(out.Create(side, side, DIMG_RGBA8888));
    const size_t blockBytes = alpha ? 16 : 8;
    // The number of blocks per row rounds up: side 2 gives 1 block, side 32 gives 8.
    const uint32_t across = (side + 3) / 4;
    // Anything other than whole rows of blocks ends the helper before any pixel is written.
    ASSERT_EQ(blocks.size(), size_t{across} * across * blockBytes);
    for (uint32_t b = 0; b < across * across; ++b) {
        const auto pixels = decodeDxtBlock(reinterpret_cast<const uint8_t*>(blocks.data()) + b * blockBytes, alpha);
        for (uint32_t i = 0; i < 16; ++i) {
            // Block b sits at block column b % across and block row b / across; within it, pixel i
            // runs row by row, four to a row.
            const uint32_t x = b % across * 4 + i % 4, y = b / across * 4 + i / 4;
            // Pixels of a block that fall past the edge of a level smaller than a block are
            // dropped.
            if (x < side && y < side)
                std::memcpy(out.GetPixelPtr(static_cast<int32_t>(x), static_cast<int32_t>(y)), pixels[i].data(), 4);
        }
    }
}

// Peak signal-to-noise ratio of the colour channels.
double psnr(const dbtl::DImage& a, const dbtl::DImage& b)
{
    // The two images are assumed to have the same size; only a's dimensions are used.
    double squares = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y) {
        for (uint32_t x = 0; x < a.GetWidth(); ++x) {
            const Rgba p = pixelOf(a, x, y), q = pixelOf(b, x, y);
            for (int c = 0; c < 3; ++c) squares += (p[c] - q[c]) * (p[c] - q[c]);
        }
    }
    // The mean is taken over the three colour channels of every pixel; alpha never counts.
    const double mean = squares / (3.0 * a.GetWidth() * a.GetHeight());
    // Identical images would give an infinite ratio, so 99 stands in for it. A mean squared error
    // of 1 gives 10 * log10(65025), about 48.1.
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(DxtEncoder, BlocksOfOneOrTwo565ColoursAreExact)
{
    // Each pair is two 565 values. A block that uses only their widened colours must decode
    // exactly from both DXT1 and DXT3.
    const uint16_t colours[][2] = {
        {0x0000, 0x0000}, {0xFFFF, 0xFFFF}, {0x1234, 0x1234}, {0xF800, 0x07E0}, {0x0000, 0xFFFF},
        {0x001F, 0x0020}, {0x8410, 0x8411}, {0x7BEF, 0x0841},
    };
    for (const auto& pair : colours) {
        tools::DxtBlockPixels pixels;
        for (int i = 0; i < 16; ++i) {
            // A pattern no axis of the block's rows or columns follows.
            pixels[i] = widened(pair[(i * 7 + i / 5) % 3 == 0 ? 1 : 0]);
            // i * 17 equals a nibble repeated (i << 4 | i), so DXT3's four-bit alpha times 17
            // gives it back exactly.
            pixels[i][3] = static_cast<uint8_t>(i * 17);
        }
        const auto dxt1 = tools::EncodeDxt1Block(pixels);
        const auto dxt3 = tools::EncodeDxt3Block(pixels);
        // Four-colour mode: the first endpoint is above the second.
        EXPECT_GT(dxt1[0] | dxt1[1] << 8, dxt1[2] | dxt1[3] << 8) << pair[0] << " " << pair[1];
        const auto decoded1 = decodeDxtBlock(dxt1.data(), false);
        const auto decoded3 = decodeDxtBlock(dxt3.data(), true);
        for (int i = 0; i < 16; ++i) {
            // DXT1 carries no alpha, so its decoded pixels are compared with the colour made
            // opaque.
            const Rgba opaque{pixels[i][0], pixels[i][1], pixels[i][2], 255};
            EXPECT_EQ(decoded1[i], opaque) << pair[0] << " " << pair[1] << " pixel " << i;
            EXPECT_EQ(decoded3[i], pixels[i]) << pair[0] << " " << pair[1] << " pixel " << i;
        }
    }
}

TEST(DxtEncoder, Dxt3KeepsTheHighNibbleOfEachAlpha)
{
    tools::DxtBlockPixels pixels;
    const uint8_t alphas[16] = {0, 15, 16, 31, 0x7F, 0x80, 0xEF, 0xF0, 0xFF, 1, 0x22, 0x5D, 0xA0, 0xC3, 0x0F, 0xF1};
    for (int i = 0; i < 16; ++i) pixels[i] = {100, 150, 200, alphas[i]};
    const auto block = tools::EncodeDxt3Block(pixels);
    // Pixel i's alpha lies in byte i / 2, in the low nibble for even i. The nibble is cut, not
    // rounded: 0xEF keeps 0xE, and 0x0F keeps 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i / 2] >> (4 * (i % 2)) & 15, alphas[i] >> 4) << "pixel " << i;
}

TEST(DxtEncoder, AGradientKeepsItsDetail)
{
    dbtl::DImage source;
    // Red and green climb by 4 a pixel, from 0 to 252 over the 64 columns and rows; blue follows a
    // sine around 128.
    paint(source, 64, 64, [](uint32_t x, uint32_t y) {
        return Rgba{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                    static_cast<uint8_t>(128 + 60 * std::sin(0.1 * (x + 2.0 * y))), 255};
    });
    for (const bool alpha : {false, true}) {
        dbtl::DImage decoded;
        decodeLevel(tools::EncodeDxtLevel(source, alpha), 64, alpha, decoded);
        // Both modes must stay above 35 dB on the same source.
        EXPECT_GT(psnr(source, decoded), 35.0) << alpha;
    }
}

TEST(DxtEncoder, LevelsSmallerThanABlockRepeatTheirEdge)
{
    dbtl::DImage two;
    // Only the top-left pixel is black; the other three are white.
    paint(two, 2, 2, [](uint32_t x, uint32_t y) { return x + y == 0 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255}; });
    const std::string block = tools::EncodeDxtLevel(two, false);
    ASSERT_EQ(block.size(), 8u);
    const auto pixels = decodeDxtBlock(reinterpret_cast<const uint8_t*>(block.data()), false);
    // A 2x2 level is padded to a whole block. Only pixel 0 may be black, so the padding must copy
    // the edge pixels next to it, for example (0,1) into rows 2 and 3 of column 0, and never
    // (0,0).
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[i][0], i == 0 ? 0 : 255) << "pixel " << i;
}

class DgtWriterTest : public ::testing::Test {
protected:
    void SetUp() override { lErrSetMode(L3D_ERRMODE_SHOW); }

    // The members of a written file, read as the engine reads them.
    static void read(const std::string& file, uint32_t& size, bool& alpha, std::string& compress, std::string& raw)
    {
        // The last argument of l3dGetTextureData picks the compressed member on the first pass and
        // the raw one on the second. size and alpha are written on both passes.
        for (const bool compressed : {true, false}) {
            dbtl::rcptr<unsigned char> block;
            // Each pass opens the file from a freshly filled block of its own.
            block.Alloc(file.size());
            std::memcpy(block.Get(), file.data(), file.size());
            dbtl::DData source;
            ASSERT_TRUE(source.OpenMemory("t.dgt", block, static_cast<int64_t>(file.size()), dbtl::DData::kRead));
            dbtl::DData member;
            ASSERT_TRUE(l3dGetTextureData(source, member, size, alpha, compressed));
            std::string& bytes = compressed ? compress : raw;
            bytes.resize(static_cast<size_t>(member.GetSize()));
            member.Read(member.GetSize(), bytes.data());
        }
    }
};

TEST_F(DgtWriterTest, FilesRoundTripThroughTheEngineReader)
{
    dbtl::DImage picture;
    paint(picture, 40, 24, [](uint32_t x, uint32_t y) {
        // Colours along one line of the colour cube, which every level's
        // blocks can follow; alpha with an edge, which each level keeps
        // exactly to four bits.
        const int t = static_cast<int>(x * 4 + y * 3);
        // t peaks at 39 * 4 + 23 * 3 = 225, so every channel fits a byte without wrapping.
        return Rgba{static_cast<uint8_t>(t), static_cast<uint8_t>(255 - t), static_cast<uint8_t>(t / 2),
                    static_cast<uint8_t>(x < 20 ? 255 : y * 10)};
    });
    for (const bool alpha : {false, true}) {
        std::string file;
        std::string error;
        // The 40x24 picture is built at size 32.
        ASSERT_TRUE(tools::BuildDgt(picture, 32, alpha, file, error)) << error;
        uint32_t size = 0;
        // Starting from the opposite value shows that the reader really sets alpha.
        bool readAlpha = !alpha;
        std::string compress;
        std::string raw;
        read(file, size, readAlpha, compress, raw);
        EXPECT_EQ(size, 32u);
        EXPECT_EQ(readAlpha, alpha);
        // The spec member is the four-letter tag followed by four bytes that read as 32 in
        // little-endian order.
        const std::string spec = std::string(alpha ? "DTCA" : "DTCC") + std::string(" \0\0\0", 4);
        // The tag is searched for anywhere in the file, and the eight bytes from there must be the
        // spec.
        EXPECT_EQ(file.compare(file.find(spec.substr(0, 4)), 8, spec), 0);

        // Level 0 is the picture resampled; each further level is reduced
        // from the one above it.
        dbtl::DImage expected[4];
        ASSERT_TRUE(expected[0].Create(32, 32, DIMG_RGBA8888));
        // The 40x24 picture is stretched onto a 32x32 level.
        DimgStretchBlit(expected[0], 32, 32, picture, 40, 24);
        for (uint32_t i = 1; i < 4; ++i) {
            ASSERT_TRUE(expected[i].Create(32 >> i, 32 >> i, DIMG_RGBA8888));
            // Each source is twice the side of its destination: for i = 1, 16x16 from 32x32. The
            // levels stop at 4, one block.
            DimgMipmapBlit(expected[i], 32 >> i, 32 >> i, expected[i - 1], 64 >> i, 64 >> i);
        }

        // The raw member reads back through the engine's steps exactly.
        dbtl::rcptr<unsigned char> block;
        block.Alloc(raw.size());
        std::memcpy(block.Get(), raw.data(), raw.size());
        dbtl::DData rawStream;
        ASSERT_TRUE(rawStream.OpenMemory("raw", block, static_cast<int64_t>(raw.size()), dbtl::DData::kRead));
        dbtl::DImage decoded;
        // The raw member has to load as a whole image.
        ASSERT_EQ(DimgLoad(rawStream, decoded), DimgRead::Done);
        // The merge function for the loaded format runs over the whole 32x32 image, with the image
        // as both source and destination.
        DimgMergeAlphaFor(decoded.GetFormat())(decoded, decoded, decoded.LockTop(), decoded.LockTop(), 32, 32);
        for (uint32_t y = 0; y < 32; ++y) {
            for (uint32_t x = 0; x < 32; ++x) {
                const Rgba want = pixelOf(expected[0], x, y);
                const uint8_t* got = decoded.GetPixelPtr(static_cast<int32_t>(x), static_cast<int32_t>(y));
                // Without alpha the alpha channel is set to 255 on both sides, so it is never
                // compared.
                EXPECT_EQ((Rgba{got[0], got[1], got[2], alpha ? got[3] : uint8_t{255}}),
                          (Rgba{want[0], want[1], want[2], alpha ? want[3] : uint8_t{255}}))
                    << alpha << " at " << x << "," << y;
            }
        }

        // The compressed levels lie end to end, largest first. Without alpha the 32 level takes 8
        // * 8 blocks of 8 bytes, 512 bytes, then 128, 32 and 8, for 680 in all. With alpha each
        // size doubles.
        size_t at = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t side = 32 >> i;
            const size_t bytes = l3dDxtLevelBytes(side, side, alpha);
            dbtl::DImage level;
            // decodeLevel also checks that the slice holds whole rows of blocks.
            decodeLevel(compress.substr(at, bytes), side, alpha, level);
            at += bytes;
            // Four colours per block: the smaller the level, the wider the
            // span each block must cover.
            EXPECT_GT(psnr(expected[i], level), 24.0) << "level " << i;
            // Alpha must be exact at every level: the expected high nibble times 17, so 230
            // becomes 14 * 17 = 238.
            if (alpha) {
                for (uint32_t y = 0; y < side; ++y)
                    for (uint32_t x = 0; x < side; ++x)
                        EXPECT_EQ(pixelOf(level, x, y)[3], (pixelOf(expected[i], x, y)[3] >> 4) * 17);
            }
        }
        // No bytes may follow the last level.
        EXPECT_EQ(at, compress.size());
    }
}

TEST_F(DgtWriterTest, SizesTheEngineCannotLoadAreRefused)
{
    dbtl::DImage picture;
    paint(picture, 4, 4, [](uint32_t, uint32_t) { return Rgba{1, 2, 3, 4}; });
    // 0 and the sizes that are not multiples of 4 are refused, and the message must name the size.
    for (const uint32_t size : {0u, 6u, 30u}) {
        std::string file;
        std::string error;
        EXPECT_FALSE(tools::BuildDgt(picture, size, false, file, error)) << size;
        EXPECT_NE(error.find(std::to_string(size)), std::string::npos) << error;
    }
    dbtl::DImage empty;
    std::string file;
    std::string error;
    // An image never created is refused as well.
    EXPECT_FALSE(tools::BuildDgt(empty, 8, false, file, error));
}

class DgtCommand : public ::testing::Test {
protected:
    int run(const std::vector<std::string>& arguments)
    {
        // Both streams are cleared, so each run's output is checked alone.
        out.str("");
        err.str("");
        return tools::RunDgtCommand(arguments, out, err);
    }

    std::string path(const char* name) const { return (root / name).string(); }

    // Rows are packed tightly at three bytes a pixel, or four with alpha, before they are encoded
    // and written to the temporary directory.
    void writePng(const char* name, uint32_t width, uint32_t height, bool alpha, const PixelRule& rule)
    {
        std::vector<uint8_t> rows;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const Rgba pixel = rule(x, y);
                rows.insert(rows.end(), pixel.begin(), pixel.begin() + (alpha ? 4 : 3));
            }
        }
        std::string png;
        std::string error;
        ASSERT_TRUE(tools::EncodePng(width, height, alpha, rows, png, error)) << error;
        ASSERT_TRUE(tools::WriteFileAtomically(path(name), png, error)) << error;
    }

    // The bytes of a UTF-8 literal are reused as chars, so they can be searched for in the
    // command's UTF-8 output.
    static std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

    // temp is declared before root, and root is initialised from it, so this order must stay.
    kovtest::TempDir temp;
    const fs::path root{temp.path()};
    std::ostringstream out;
    std::ostringstream err;
};

// Fully opaque: an alpha PNG drawn with this rule has no pixel below 255.
const PixelRule kOpaque = [](uint32_t x, uint32_t y) {
    return Rgba{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 12), 128, 255};
};

TEST_F(DgtCommand, MakeChoosesTheSizeAndTheAlphaFromThePicture)
{
    writePng("plain.png", 30, 20, false, kOpaque);
    writePng("opaque.png", 16, 16, true, kOpaque);
    writePng("holey.png", 16, 16, true,
             [](uint32_t x, uint32_t y) { return Rgba{1, 2, 3, x == y ? uint8_t{0} : uint8_t{255}}; });
    // masked_a.png beside masked.png makes the result DTCA, though neither PNG has an alpha
    // channel.
    writePng("masked.png", 8, 8, false, kOpaque);
    writePng("masked_a.png", 8, 8, false, kOpaque);
    struct Case {
        std::vector<std::string> make;
        std::string info;
    };
    // Block counts give the compress sizes: size 16 without alpha is 128 + 32 + 8 = 168, and size
    // 8 with alpha is 64 + 16 = 80.
    const Case cases[] = {
        // The larger side, rounded up to whole blocks.
        {{"plain.png"}, "tag DTCC\nsize 32\ncompress 680 (4 levels: 32 16 8 4)\n"},
        {{"plain.png", "--size", "8", "--alpha"}, "tag DTCA\nsize 8\ncompress 80 (2 levels: 8 4)\n"},
        {{"opaque.png"}, "tag DTCC\nsize 16\ncompress 168 (3 levels: 16 8 4)\n"},
        {{"holey.png"}, "tag DTCA\nsize 16\ncompress 336 (3 levels: 16 8 4)\n"},
        {{"holey.png", "--no-alpha"}, "tag DTCC\nsize 16\ncompress 168 (3 levels: 16 8 4)\n"},
        {{"masked.png", "--size", "4"}, "tag DTCA\nsize 4\ncompress 16 (1 levels: 4)\n"},
    };
    for (const Case& c : cases) {
        // The make arguments are the input, the output, and then the case's options in order.
        std::vector<std::string> arguments = {"make", path(c.make[0].c_str()), path("out.dgt")};
        arguments.insert(arguments.end(), c.make.begin() + 1, c.make.end());
        ASSERT_EQ(run(arguments), 0) << err.str();
        ASSERT_EQ(run({"info", path("out.dgt")}), 0) << err.str();
        // Only the first lines are compared; the line after them must begin with "raw ", and its
        // value is not checked.
        EXPECT_EQ(out.str().substr(0, c.info.size()), c.info) << c.make[0];
        EXPECT_EQ(out.str().find("raw ", c.info.size()), c.info.size()) << out.str();
    }
}

TEST_F(DgtCommand, BadInputFailsWithAMessageAndWritesNothing)
{
    writePng("plain.png", 8, 8, false, kOpaque);
    writePng("wrong.png", 8, 8, false, kOpaque);
    // wrong_a.png is 4x8 beside the 8x8 wrong.png, which brings the engine's size-mismatch
    // message.
    writePng("wrong_a.png", 4, 8, false, kOpaque);
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string message;
    };
    // Exit code 2 marks usage errors: a missing option value, clashing flags, a malformed number
    // or an unknown subcommand. Code 1 marks failures.
    const Case cases[] = {
        {{"make", path("missing.png"), path("out.dgt")}, 1, "dgt: no image file"},
        {{"make", root.string(), path("out.dgt")}, 1, "dgt: no image file"},
        {{"make", path("plain.png"), path("out.dgt"), "--size", "6"}, 1, "multiple of 4"},
        {{"make", path("wrong.png"), path("out.dgt")}, 1,
         utf8(u8"dgt: [l3dLoadTextureImage] カラー画像とアルファ画像のサイズが違う(wrong)")},
        {{"make", path("plain.png"), path("out.dgt"), "--size"}, 2, "usage: dgt make"},
        {{"make", path("plain.png"), path("out.dgt"), "--alpha", "--no-alpha"}, 2, "usage: dgt make"},
        {{"make", path("plain.png"), path("out.dgt"), "--size", "8x"}, 2, "usage: dgt make"},
        {{"convert", path("plain.png")}, 2, "usage: dgt make"},
        {{"info", path("plain.png")}, 1, "is not a texture data file"},
        {{"info", path("missing.dgt")}, 1, "dgt: cannot open"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.code) << c.arguments[1];
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // None of the failing makes may leave the output file behind.
    EXPECT_FALSE(fs::exists(path("out.dgt")));
}

TEST_F(DgtCommand, InfoGivesTheEnginesMessageForDamagedFiles)
{
    // Builds a DMF container from the given members and writes it into the temporary directory.
    const auto write = [&](const char* name, std::vector<std::pair<std::string, std::string>> members) {
        tools::DmfWriter writer;
        std::string error;
        for (const auto& [member, bytes] : members) ASSERT_TRUE(writer.Add(member, bytes, error));
        std::string file;
        ASSERT_TRUE(writer.Build(file, error));
        ASSERT_TRUE(tools::WriteFileAtomically(path(name), file, error));
    };
    // A spec for size 8 asks for two levels: 4 blocks of 8 bytes plus 1 block, 40 bytes.
    const std::string spec8 = std::string("DTCC\x08\0\0\0", 8);
    write("nospec.dgt", {{"compress", std::string(40, '\0')}, {"raw", "x"}});
    write("noraw.dgt", {{"spec", spec8}, {"compress", std::string(40, '\0')}});
    // The compressed member is one byte short of those 40.
    write("short.dgt", {{"spec", spec8}, {"compress", std::string(39, '\0')}, {"raw", "x"}});
    EXPECT_EQ(run({"info", path("nospec.dgt")}), 1);
    // A file without a spec or without a raw member brings the engine's format message, which
    // names the file.
    EXPECT_NE(err.str().find(utf8(u8"dgt: [l3dGetTextureData] テクスチャファイル\"")), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(utf8(u8"nospec.dgt\"の形式が異常。")), std::string::npos) << err.str();
    EXPECT_EQ(run({"info", path("noraw.dgt")}), 1);
    EXPECT_NE(err.str().find(utf8(u8"noraw.dgt\"の形式が異常。")), std::string::npos) << err.str();
    EXPECT_EQ(run({"info", path("short.dgt")}), 1);
    EXPECT_NE(err.str().find("\"compress\" holds 39 bytes; its 2 levels need 40"), std::string::npos) << err.str();
}

} // namespace
