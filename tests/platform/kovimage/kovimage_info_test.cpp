/*
 * Checks what kovImagePngGetInfo reports for generated PNGs: size, flags, cell layout and blend
 * mode, as changed by an optional side file beside the image, and the warnings its lines raise. A
 * table of cases drives one test, which rewrites image.png and image.ait for each case. Other
 * tests cover finding the side file through the handle's path, rejecting what is not a PNG, and
 * filling and clearing the decoder table.
 */
#include "kovimage_fixture.h"

#include "platform/win/msw_result.h"

namespace {

using Reports = std::vector<KovImageTest::Report>;

// One side-file scenario: the image size, the side file text, the info fields expected and the
// warnings expected in order.
struct InfoCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    const char* sideFile; // null: none
    uint32_t flags;
    uint32_t cellWidth;
    uint32_t cellHeight;
    uint32_t cellCountX;
    uint32_t cellCountY;
    uint32_t blend;
    std::vector<std::u16string> warnings;
};

// Cells divide the image by the counts, and a count of 0 reads as 1, so 96 wide in 3 cells gives
// 32. Counts read as C integers in decimal, octal or hex: "08" stops at 8, which starts the next
// count. Too large becomes 0xFFFFFFFF with cell size 0, and -4294967295 wraps to 1. Blend defaults
// to 2; add is 3, addalpha 4, mul 5, rmul 6, none 0. An unknown option or command warns and ends
// reading, keeping nothing of its line. An unknown blend warns but keeps going. noalpha turns
// flags 15 into 14.
const InfoCase infoCases[] = {
    {"no side file, square power of two", 256, 256, nullptr, 15, 256, 256, 1, 1, 2, {}},
    {"no side file, 96 wide", 96, 64, nullptr, 5, 96, 64, 1, 1, 2, {}},
    {"noalpha, four cells, add", 256, 64, "@prop noalpha cellCount=4 blend=add\r\n", 14, 64, 64, 4, 1, 3, {}},
    {"quoted two counts", 96, 64, "@prop cellCount=\"3 2\"", 15, 32, 32, 3, 2, 2, {}},
    {"one count", 96, 64, "@prop cellCount=3\n", 7, 32, 64, 3, 1, 2, {}},
    {"unquoted two counts: the second is an option", 96, 64, "@prop cellCount=3 2\n", 5, 96, 64, 1, 1, 2,
        {u"Warning: [_kovImageLoadCommonInfo] [line:1] 認識できないオプション(2)"}},
    {"count 0 is one cell", 64, 64, "@prop cellCount=\"0 0\"", 15, 64, 64, 1, 1, 2, {}},
    {"48-pixel cells", 96, 64, "@prop cellCount=2", 5, 48, 64, 2, 1, 2, {}},
    {"blanks before each count and a plus sign", 96, 64, "@prop cellCount=\"  +3   2\"", 15, 32, 32, 3, 2, 2, {}},
    {"a sign without digits is no number, so the second count starts at the sign again", 96, 64,
        "@prop cellCount=\"- 2\"", 5, 96, 64, 1, 1, 2, {}},
    {"octal stops at 8, where the second count starts", 96, 64, "@prop cellCount=08", 5, 96, 8, 1, 8, 2, {}},
    {"a letter ends a count and is no blank", 64, 64, "@prop cellCount=\"2x 4\"", 7, 32, 64, 2, 1, 2, {}},
    {"hexadecimal needs a digit after 0x", 64, 64, "@prop cellCount=\"0X8 0xg\"", 7, 8, 64, 8, 1, 2, {}},
    {"beyond 32 bits the digits are read to the end and give the largest count", 96, 64,
        "@prop cellCount=\"99999999999 2\"", 7, 0, 32, 0xFFFFFFFF, 2, 2, {}},
    {"negative counts wrap, unless beyond 32 bits", 64, 64, "@prop cellCount=\"-4294967296 -4294967295\"", 7, 0,
        64, 0xFFFFFFFF, 1, 2, {}},
    {"comments, blanks, capitals, prefixes, full-width equals", 256, 64,
        "\xEF\xBB\xBF; a comment\r\n\r\n \t \r\n  \t@PROP  NOALPHA CELLCOUNT = \"0x2 010\" BLEND\xEF\xBC\x9D" "AddAlpha\n",
        6, 128, 8, 2, 8, 4, {}},
    {"noalpha wins over alpha on its line; a later line adds", 64, 64, "@prop alpha noalpha\r@prop blend=MUL\r", 14, 64,
        64, 1, 1, 5, {}},
    {"unknown option on line 2", 64, 64, "@prop blend=add\n@prop cellCount=2 shiny blend=mul\n@prop blend=test\n", 15,
        64, 64, 1, 1, 3, {u"Warning: [_kovImageLoadCommonInfo] [line:2] 認識できないオプション(shiny)"}},
    {"unknown command on line 3", 64, 64, "@prop blend=none\n;\nsprite x=1\n@prop blend=mul\n", 15, 64, 64, 1, 1, 0,
        {u"Warning: [_kovImageLoadCommonInfo] [line:3] 認識できないコマンド(sprite)"}},
    {"unknown blend keeps the mode, the rest of the line and the file", 64, 64,
        "@prop blend=glow cellCount=2\n@prop noalpha\n", 6, 32, 64, 2, 1, 2,
        {u"Warning: [_kovImageLoadCommonInfo] blendに指定された\"glow\"は認識できない"}},
    {"a value is cut to 31 units", 64, 64, "@prop blend=addalphaaddalphaaddalphaaddalphaaddalpha\n", 15, 64, 64, 1, 1, 2,
        {u"Warning: [_kovImageLoadCommonInfo] blendに指定された\"addalphaaddalphaaddalphaaddalph\"は認識できない"}},
};

TEST_F(KovImageTest, InfoTakesTheSideFilesProperties)
{
    for (const InfoCase& c : infoCases) {
        SCOPED_TRACE(c.name);
        reports().clear();
        // The side file is removed so that a previous case's file does not carry over.
        std::filesystem::remove(temp / "image.ait");
        writeImage(kovimage_test::writePng(rgbaPicture(c.width, c.height)));
        if (c.sideFile)
            writeSideFile(c.sideFile);
        KOVRA_IMAGE_INFO info{};
        // Each case opens the image again; every handle is closed in TearDown.
        ASSERT_EQ(kovImagePngGetInfo(&info, openImage()), KOV_OK);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.cellWidth, c.cellWidth);
        EXPECT_EQ(info.cellHeight, c.cellHeight);
        EXPECT_EQ(info.cellCountX, c.cellCountX);
        EXPECT_EQ(info.cellCountY, c.cellCountY);
        EXPECT_EQ(info.extra, 1u);
        EXPECT_EQ(info.blend, c.blend);
        Reports expected;
        for (const std::u16string& warning : c.warnings)
            expected.push_back({KOV_REPORT_WARNING, warning});
        // A case that lists no warnings expects no report at all.
        EXPECT_EQ(reports(), expected);
    }
}

TEST_F(KovImageTest, SideFilePathFollowsTheImageHandlesPath)
{
    // The side file's path comes from the image handle's own path, whatever
    // its letter case on disk.
    writeBytes("Sprite.PNG", kovimage_test::writePng(rgbaPicture(32, 32)));
    writeBytes("sprite.AIT", "@prop blend=rmul");
    // The file on disk is Sprite.PNG, so the open ignores letter case, and the side file
    // sprite.AIT is found the same way.
    KOVRA_FILE* file = kovFileOpen(KOV_FILE_READ, kovtest::widen(temp / "sprite.png").c_str(), 0);
    ASSERT_NE(file, nullptr);
    KOVRA_IMAGE_INFO info{};
    EXPECT_EQ(kovImagePngGetInfo(&info, file), KOV_OK);
    kovFileClose(file);
    // rmul gives blend 6, which proves the side file was read.
    EXPECT_EQ(info.blend, 6u);
}

TEST_F(KovImageTest, WhatIsNoPngHasNoInfo)
{
    const std::string png = kovimage_test::writePng(rgbaPicture(4, 4));
    // The inputs are a GIF signature, an empty file, a PNG cut to 20 bytes, and one cut to 7,
    // shorter than the eight-byte signature.
    for (const std::string& bytes : {std::string("GIF89a"), std::string(), png.substr(0, 20), png.substr(0, 7)}) {
        writeImage(bytes);
        KOVRA_IMAGE_INFO info{};
        EXPECT_EQ(kovImagePngGetInfo(&info, openImage()), KOV_MSW_UNSUPPORTED);
    }
    // Rejecting these inputs makes no report.
    EXPECT_EQ(reports(), Reports{});
}

TEST_F(KovImageTest, InitFillsTheDecoderOnce)
{
    kovImageInit();
    const KOVRA_IMAGE_DECODER* decoder = kovImageGetDecoder();
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->version, 1u);
    EXPECT_EQ(decoder->getInfo, &kovImagePngGetInfo);
    EXPECT_EQ(decoder->load, &kovImagePngLoad);
    // A second init keeps the same decoder table.
    kovImageInit();
    EXPECT_EQ(kovImageGetDecoder(), decoder);
    // Terminating clears the decoder, so kovImageGetDecoder returns null.
    _kovImageTerm();
    EXPECT_EQ(kovImageGetDecoder(), nullptr);
}

} // namespace
