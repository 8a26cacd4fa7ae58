/*
 * Checks PNG decoding through kovImagePngGetInfo and kovImagePngLoad against pictures that
 * writePng builds in memory and the fixture writes out as its image. The load helper describes the
 * image first. It then fills the caller's buffer with a sentinel, so each test can see which bytes
 * the decoder wrote. The tests cover the four pixel kinds and the conversion of each source colour
 * type to B G R A order. They also cover the noalpha side property, refusals of short buffers and
 * unsupported kinds or levels, damaged files, and a broken colour profile that is only logged.
 */
#include "kovimage_fixture.h"

#include "platform/win/msw_result.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>

namespace {

using kovimage_test::PngPicture;
using kovimage_test::writePng;
using Bytes = std::vector<uint8_t>;

// Fill byte for output buffers: any byte still equal to it after a load was not written by the
// decoder.
constexpr uint8_t kSentinel = 0xA5;

class KovImageLoad : public KovImageTest {
protected:
    // Decodes image.png into `rows` rows of `pitch` bytes filled with the
    // sentinel beforehand.
    KOVRA_RESULT load(uint32_t kind, uint32_t pitch, uint32_t rows, Bytes& out, uint32_t level = 0)
    {
        KOVRA_IMAGE_INFO info{};
        const KOVRA_RESULT described = kovImagePngGetInfo(&info, openImage());
        // On a failed description the buffer is left as it was (empty for a fresh vector) and no
        // load is tried.
        if (described != KOV_OK)
            return described;
        // The pitch is widened to size_t before the multiply, so the buffer size cannot wrap in 32
        // bits.
        out.assign(size_t{pitch} * rows, kSentinel);
        return kovImagePngLoad(out.data(), kind, pitch, rows, &info, level, openImage());
    }
};

// Builds a non-interlaced picture without a palette; samples must hold width × height × channels
// values or writePng throws.
PngPicture picture(uint32_t width, uint32_t height, int colourType, int depth, std::vector<uint16_t> samples)
{
    PngPicture result;
    result.width = width;
    result.height = height;
    result.colourType = colourType;
    result.bitDepth = depth;
    result.samples = std::move(samples);
    return result;
}

TEST_F(KovImageLoad, PixelKindsFromOneRgbaPixel)
{
    // One pixel R 0xF8, G 0x84, B 0x1C, A 0xC0; each case expects it little-endian in the kind's
    // layout.
    writeImage(writePng(picture(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0xF8, 0x84, 0x1C, 0xC0})));
    struct Case {
        uint32_t kind;
        Bytes pixel;
    };
    // Narrow fields keep each channel's top bits: 0xF8>>3 is 31, 0x84>>3 is 16, 0x84>>2 is 33, so
    // A1R5G5B5 is 1<<15 | 31<<10 | 16<<5 | 3 = 0xFE03, stored as 03 FE.
    const Case cases[] = {
        {KOV_IMAGE_A8R8G8B8, {0x1C, 0x84, 0xF8, 0xC0}},
        // A 0xC, R 0xF, G 0x8, B 0x1
        {KOV_IMAGE_A4R4G4B4, {0x81, 0xCF}},
        // A 1, R 31, G 16, B 3
        {KOV_IMAGE_A1R5G5B5, {0x03, 0xFE}},
        // R 31, G 33, B 3
        {KOV_IMAGE_R5G6B5, {0x23, 0xFC}},
    };
    for (const Case& c : cases) {
        Bytes out;
        // A 4-byte pitch with one row fits every kind; the 16-bit kinds leave two bytes past the
        // pixel.
        ASSERT_EQ(load(c.kind, 4, 1, out), KOV_OK) << c.kind;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.pixel.size()), c.pixel) << c.kind;
        // Bytes past the pixel must keep the sentinel, so the decoder writes only the pixel's own
        // width.
        EXPECT_TRUE(std::all_of(out.begin() + c.pixel.size(), out.end(), [](uint8_t b) { return b == kSentinel; }));
    }
}

TEST_F(KovImageLoad, SourceFormatsAllBecomeBgra)
{
    struct Case {
        const char* name;
        PngPicture png;
        Bytes pixels; // two pixels, B G R A
    };
    // Two-bit indices 2 then 1; tRNS gives entry 2 alpha 0x80 and entry 1 alpha 0x40, hence
    // 60,50,40,0x80 then 30,20,10,0x40 below.
    PngPicture palette = picture(2, 1, PNG_COLOR_TYPE_PALETTE, 2, {2, 1});
    palette.palette = {1, 2, 3, 10, 20, 30, 40, 50, 60};
    palette.paletteAlpha = {0, 0x40, 0x80};
    PngPicture opaquePalette = palette;
    // Without tRNS every palette entry comes out with alpha 255.
    opaquePalette.paletteAlpha.clear();
    const Case cases[] = {
        {"8-bit RGB", picture(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), {3, 2, 1, 255, 6, 5, 4, 255}},
        {"16-bit RGB keeps the high bytes", picture(2, 1, PNG_COLOR_TYPE_RGB, 16, {0x01FF, 0x0280, 0x0301, 0x0400, 0x0500, 0x06FF}),
            {3, 2, 1, 255, 6, 5, 4, 255}},
        {"16-bit RGBA", picture(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x0100, 0x0200, 0x0300, 0x7FFF, 0x0400, 0x0500, 0x0600, 0x8000}),
            {3, 2, 1, 0x7F, 6, 5, 4, 0x80}},
        {"palette with transparency", palette, {60, 50, 40, 0x80, 30, 20, 10, 0x40}},
        {"palette without transparency", opaquePalette, {60, 50, 40, 255, 30, 20, 10, 255}},
        {"1-bit grey", picture(2, 1, PNG_COLOR_TYPE_GRAY, 1, {1, 0}), {255, 255, 255, 255, 0, 0, 0, 255}},
        {"grey with alpha", picture(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 100, 7, 200}), {9, 9, 9, 100, 7, 7, 7, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeImage(writePng(c.png));
        Bytes out;
        // Pitch 8 is exactly two 32-bit pixels, so the whole buffer is compared.
        ASSERT_EQ(load(KOV_IMAGE_A8R8G8B8, 8, 1, out), KOV_OK);
        EXPECT_EQ(out, c.pixels);
    }
}

TEST_F(KovImageLoad, NoalphaClearsTheImagesOwnAlphaOnly)
{
    // Decoded before the side file exists, this 3×2 image is the reference whose alpha is 0x80.
    writeImage(writePng(rgbaPicture(3, 2)));
    Bytes kept;
    // Pitch 16 leaves four spare bytes after each row's three 32-bit pixels, and the third row is
    // wholly spare.
    ASSERT_EQ(load(KOV_IMAGE_A8R8G8B8, 16, 3, kept), KOV_OK);
    writeSideFile("@prop noalpha\n");
    for (uint32_t kind : {KOV_IMAGE_A8R8G8B8, KOV_IMAGE_A4R4G4B4, KOV_IMAGE_A1R5G5B5}) {
        Bytes cleared;
        ASSERT_EQ(load(kind, 16, 3, cleared), KOV_OK);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 3; ++x) {
                if (kind == KOV_IMAGE_A8R8G8B8) {
                    EXPECT_EQ(cleared[y * 16 + x * 4 + 3], 0);
                    EXPECT_EQ(kept[y * 16 + x * 4 + 3], 0x80);
                } else {
                    // For the 16-bit kinds the alpha bits sit in the high byte at x*2+1: the top
                    // four bits for A4R4G4B4, the top bit for A1R5G5B5.
                    EXPECT_EQ(cleared[y * 16 + x * 2 + 1] & (kind == KOV_IMAGE_A4R4G4B4 ? 0xF0 : 0x80), 0);
                }
            }
        }
        // Nothing beyond the decoded rows and pixels is touched.
        EXPECT_TRUE(std::all_of(cleared.begin() + 32, cleared.end(), [](uint8_t b) { return b == kSentinel; }));
        // Byte 12 (after three 4-byte pixels) or 6 (after three 2-byte pixels) is the first
        // padding byte of row 0.
        EXPECT_EQ(cleared[kind == KOV_IMAGE_A8R8G8B8 ? 12 : 6], kSentinel);
    }

    // An opaque image has no alpha of its own: "noalpha" leaves its filler.
    writeImage(writePng(picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3})));
    Bytes opaque;
    ASSERT_EQ(load(KOV_IMAGE_A8R8G8B8, 4, 1, opaque), KOV_OK);
    // 255 is the filler alpha of an image without an alpha channel.
    EXPECT_EQ(opaque, (Bytes{3, 2, 1, 255}));
}

TEST_F(KovImageLoad, NoalphaGoesByTheDecodedSizeNotTheCallersInfo)
{
    writeImage(writePng(rgbaPicture(2, 2)));
    // This info claims 4000×4000, far beyond the 8-byte pitch and 2 rows given, yet the load
    // succeeds and each pixel's alpha byte comes out 0, so the bounds come from the decoded 2×2
    // image.
    KOVRA_IMAGE_INFO info{};
    info.width = 4000;
    info.height = 4000;
    Bytes out(16, kSentinel);
    ASSERT_EQ(kovImagePngLoad(out.data(), KOV_IMAGE_A8R8G8B8, 8, 2, &info, 0, openImage()), KOV_OK);
    for (size_t i = 3; i < out.size(); i += 4)
        EXPECT_EQ(out[i], 0);
}

TEST_F(KovImageLoad, RefusalsWriteNothing)
{
    writeImage(writePng(rgbaPicture(3, 2)));
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t pitch;
        uint32_t rows;
        uint32_t level;
        KOVRA_RESULT result;
    };
    // A 3×2 image needs 2 rows and 12 bytes per row as 32-bit pixels, or 6 as 16-bit ones; each
    // case falls one short or names an unsupported kind or level.
    const Case cases[] = {
        {"too few rows", KOV_IMAGE_A8R8G8B8, 12, 1, 0, KOV_MSW_NOT_MADE},
        {"pitch below a 32-bit row", KOV_IMAGE_A8R8G8B8, 11, 2, 0, KOV_MSW_NOT_MADE},
        {"pitch below a 16-bit row", KOV_IMAGE_R5G6B5, 5, 2, 0, KOV_MSW_NOT_MADE},
        {"kind 2", 2, 12, 2, 0, KOV_MSW_UNSUPPORTED},
        {"kind 7", 7, 12, 2, 0, KOV_MSW_UNSUPPORTED},
        {"level 1", KOV_IMAGE_A8R8G8B8, 12, 2, 1, KOV_MSW_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(load(c.kind, c.pitch, c.rows, out, c.level), c.result);
        // A refusal leaves every prefilled byte as the sentinel.
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == kSentinel; }));
    }
    // The exact fit decodes.
    Bytes out;
    EXPECT_EQ(load(KOV_IMAGE_R5G6B5, 6, 2, out), KOV_OK);
}

TEST_F(KovImageLoad, DamagedAndInterlacedFilesDoNotDecode)
{
    // At 9×9 this is the largest picture here, so the 36-byte pitch and 9 rows below fit every
    // case.
    PngPicture interlaced = rgbaPicture(9, 9);
    interlaced.interlaced = true;
    const std::string good = writePng(rgbaPicture(4, 4));
    std::string flipped = good;
    flipped[flipped.size() - 20] ^= 0x55; // inside the image data: CRC error
    struct Case {
        const char* name;
        std::string png;
        bool described;
    };
    // Cutting 30 bytes drops the 12-byte IEND chunk, the IDAT CRC and the end of the compressed
    // data; the header still reads, so the first three cases are described but not loaded.
    const Case cases[] = {
        {"interlaced", writePng(interlaced), true},
        {"cut short", good.substr(0, good.size() - 30), true},
        {"image data damaged", flipped, true},
        // A warning other than a colour profile's stays fatal.
        {"invalid time chunk", kovimage_test::insertChunk(good, "tIME", "abc"), false},
        {"profile chunk with a bad CRC", kovimage_test::insertChunk(good, "iCCP", "x", true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeImage(c.png);
        KOVRA_IMAGE_INFO info{};
        // The last two cases fail at description, but the load is still tried with the zeroed info
        // and must refuse too.
        EXPECT_EQ(kovImagePngGetInfo(&info, openImage()), c.described ? KOV_OK : KOV_MSW_UNSUPPORTED);
        Bytes out(36 * 9, kSentinel);
        EXPECT_EQ(kovImagePngLoad(out.data(), KOV_IMAGE_A8R8G8B8, 36, 9, &info, 0, openImage()), KOV_MSW_UNSUPPORTED);
    }
    // None of these failures reaches the report sink.
    EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(KovImageLoad, BrokenColourProfileIsLoggedAndTheImageDecodes)
{
    // Twenty zero bytes are shorter than an ICC profile's 128-byte header.
    const std::string profile(20, '\0');
    // compressBound gives the most output compress may need; the string is cut to the actual size
    // afterwards.
    std::string packed(compressBound(profile.size()), '\0');
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(profile.data()), profile.size()),
        Z_OK);
    packed.resize(packedSize);
    // The chunk data is the profile name "icc", its NUL terminator, compression method 0 and then
    // the zlib stream.
    writeImage(kovimage_test::insertChunk(writePng(rgbaPicture(1, 1)), "iCCP", std::string("icc\0\0", 5) + packed));
    Bytes out;
    ASSERT_EQ(load(KOV_IMAGE_A8R8G8B8, 4, 1, out), KOV_OK);
    EXPECT_EQ(out, (Bytes{0, 0, 0, 0x80}));
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports()[0].level, KOV_REPORT_MESSAGE);
    // rfind at position 0 tests that the text starts with this prefix.
    EXPECT_EQ(reports()[0].text.rfind(u"Message: [_kovImagePngRun] libpng: iCCP: ", 0), 0u);
}

} // namespace
