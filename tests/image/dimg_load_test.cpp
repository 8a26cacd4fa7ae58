#include "base/kov/kovrunending.h"
#include "bmp_bytes.h"
#include "image/load/dimg_load.h"
#include "image_probe.h"
#include "image_streams.h"
#include "jpeg_fixture.h"
#include "lock_log_image.h"
#include "png_fixture.h"
#include "tests/base/error_capture.h"

#include <gtest/gtest.h>

namespace {

using dbtl::DData;

PngPicture RgbPixel()
{
    PngPicture picture;
    picture.rows = {1, 2, 3};
    return picture;
}

// A 1-bit grey PNG of zeros: deflate packs it into a few bytes a row, and
// each of its pixels decodes to three bytes.
std::string GreyZerosPng(std::uint32_t width, std::uint32_t height)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = 0; // PNG_COLOR_TYPE_GRAY
    picture.bitDepth = 1;
    picture.rows.assign(std::size_t{height} * ((width + 7) / 8), 0);
    return WritePng(picture);
}

// An 8-bit BMP with every row present: its size comes with its bytes.
std::string ZerosBmp(std::int32_t width, std::int32_t height)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    return Bmp().Width(width).Height(height).BitCount(8).ClrUsed(1).Between(std::string(4, '\0'))
        .Rows(std::string(rowBytes * static_cast<std::size_t>(height), '\0'))
        .Bytes();
}

TEST(DimgLoad, EachFormatGoesToItsReaderWithOneLockAndUnlock)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t kind;
    };
    const Case cases[] = {
        {"BMP", Bmp().Rows(std::string("\x03\x02\x01\x00", 4)).Bytes(), DIMG_RGBA8888},
        {"PNG", WritePng(RgbPixel()), DIMG_RGB888},
        {"scrambled DCI", ToDci(WritePng(RgbPixel()), true), DIMG_RGB888},
        {"JPEG", WriteJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 50), 90, false), DIMG_RGB888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DData stream;
        OpenBytes(stream, c.bytes);
        std::string locks;
        LockLogImage image(locks, 'i');
        ASSERT_EQ(DimgLoad(stream, image), DimgRead::Done);
        EXPECT_EQ(image.GetFormat(), c.kind);
        EXPECT_EQ(locks, "LiUi");
    }
}

TEST(DimgLoad, NoReaderTakesItLogsOnceAndKeepsTheThrowFlag)
{
    ErrorCapture capture;
    DData stream;
    OpenBytes(stream, std::string(5000, 'x'), "junk.bin");
    stream.SetThrow(true);
    CreateCountingImage image;
    EXPECT_EQ(DimgLoad(stream, image), DimgRead::Refused);
    EXPECT_EQ(image.creates, 0);
    EXPECT_TRUE(stream.GetThrow());
    EXPECT_EQ(capture.LogText(), "[DimgLoad] \"junk.bin\": Load Error\r\n");
}

// A picture's pixels are capped at 2048 x 2048 (16 MiB decoded at most),
// whatever its format and however few bytes claim it: beyond the cap no
// reader creates an image, and each refusal names the size; up to it every
// reader takes the picture.
TEST(DimgLoad, NoReaderDecodesAPictureBeyondThePixelCap)
{
    const std::string jpeg = WriteJpeg(16, 16, 3, std::vector<std::uint8_t>(16 * 16 * 3, 90), 90, false);
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t width;
        std::uint32_t height;
        bool taken;
    };
    const Case cases[] = {
        {"PNG bomb: 1-bit zeros, 4096 x 4096", GreyZerosPng(4096, 4096), 4096, 4096, false},
        {"PNG one column beyond", GreyZerosPng(2049, 2048), 2049, 2048, false},
        {"JPEG one column beyond", PatchJpegSize(jpeg, 2049, 2048), 2049, 2048, false},
        {"BMP one row beyond, every row present", ZerosBmp(2048, 2049), 2048, 2049, false},
        {"PNG at the cap", GreyZerosPng(2048, 2048), 2048, 2048, true},
        {"PNG of the cap's pixels, wide", GreyZerosPng(8192, 512), 8192, 512, true},
        {"JPEG at the cap", PatchJpegSize(jpeg, 2048, 2048), 2048, 2048, true},
        {"BMP at the cap", ZerosBmp(4096, 1024), 4096, 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        DData stream;
        OpenBytes(stream, c.bytes, "big");
        CreateCountingImage image;
        EXPECT_EQ(DimgLoad(stream, image) == DimgRead::Done, c.taken);
        if (c.taken) {
            EXPECT_EQ(image.creates, 1);
            EXPECT_EQ(image.GetWidth(), c.width);
            EXPECT_EQ(image.GetHeight(), c.height);
            continue;
        }
        EXPECT_EQ(image.creates, 0);
        EXPECT_EQ(capture.LogText(), "[DimgLoad] " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                         " pixels: more than a picture may have (4194304)\r\n"
                                         "[DimgLoad] \"big\": Load Error\r\n");
    }
}

TEST(DimgLoad, AReaderThatFailsAfterCreatingLeavesTheImageEmpty)
{
    ErrorCapture capture;
    // A damaged CRC on the image data is found while the rows are read.
    std::string png = WritePng(RgbPixel());
    const std::size_t data = png.find("IDAT");
    const std::size_t length = static_cast<unsigned char>(png[data - 1]);
    png[data + 4 + length] = static_cast<char>(png[data + 4 + length] ^ 1);
    DData stream;
    OpenBytes(stream, png);
    std::string locks;
    LockLogImage image(locks, 'i');
    EXPECT_EQ(DimgLoad(stream, image), DimgRead::Refused);
    EXPECT_EQ(locks, "LiUi");
    EXPECT_EQ(image.LockBuffer(), nullptr);
}

// The questions the readers asked whether the run is ending; the run is
// ending from question `readersEndFrom` on.
std::uint32_t readerQuestions = 0;
std::uint32_t readersEndFrom = 0;

bool EndingFromReaderQuestion()
{
    return ++readerQuestions >= readersEndFrom;
}

// 64 x 64 pictures of every kind of row a reader walks.
std::string PngOfDepth(int bitDepth, bool interlaced)
{
    PngPicture picture;
    picture.width = 64;
    picture.height = 64;
    picture.bitDepth = bitDepth;
    picture.interlaced = interlaced;
    picture.rows.assign(64 * 64 * 3 * static_cast<std::size_t>(bitDepth / 8), 0x5A);
    return WritePng(picture);
}

std::string BmpOfDepth(std::uint16_t bitCount)
{
    return Bmp().Width(64).Height(64).BitCount(bitCount).Rows(std::string(64 * 64 * bitCount / 8, '\x33')).Bytes();
}

// Every reader asks whether the run is ending at least once a row (of a
// pass, of blocks), so a stop waits for one row of a picture, never for a
// whole one. When the run is ending the reader ends there: the picture is
// not made, the file is not blamed (no "Load Error" line) and no later
// reader starts on it.
TEST(DimgLoad, EachReaderAsksAtEveryRowAndAStopThereIsNoRefusal)
{
    const std::vector<std::uint8_t> grey(64 * 64, 140);
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t rows;
    };
    const Case cases[] = {
        {"BMP, 24-bit", BmpOfDepth(24), 64},
        {"BMP, 32-bit", BmpOfDepth(32), 64},
        {"PNG", PngOfDepth(8, false), 64},
        {"PNG, 16-bit interlaced", PngOfDepth(16, true), 7 * 64},
        {"JPEG, baseline", WriteJpeg(64, 64, 1, grey, 90, false), 64},
        {"JPEG, progressive", WriteJpeg(64, 64, 1, grey, 90, true), 64},
    };
    kovRunEndingSetQuery(EndingFromReaderQuestion);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        readerQuestions = 0;
        readersEndFrom = 0xFFFFFFFF;
        {
            DData stream;
            OpenBytes(stream, c.bytes, "good");
            dbtl::DImage image;
            EXPECT_EQ(DimgLoad(stream, image), DimgRead::Done);
            EXPECT_GE(readerQuestions, c.rows);
        }
        readerQuestions = 0;
        readersEndFrom = 5;
        DData stream;
        OpenBytes(stream, c.bytes, "good");
        dbtl::DImage image;
        EXPECT_EQ(DimgLoad(stream, image), DimgRead::Stopped);
        EXPECT_EQ(readerQuestions, 5u);
        EXPECT_EQ(image.LockBuffer(), nullptr);
        EXPECT_EQ(capture.LogText(), "");
    }
    kovRunEndingSetQuery(nullptr);
}

} // namespace
