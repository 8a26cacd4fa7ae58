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
        ASSERT_TRUE(DimgLoad(stream, image));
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
    EXPECT_FALSE(DimgLoad(stream, image));
    EXPECT_EQ(image.creates, 0);
    EXPECT_TRUE(stream.GetThrow());
    EXPECT_EQ(capture.LogText(), "[DimgLoad] \"junk.bin\": Load Error\r\n");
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
    EXPECT_FALSE(DimgLoad(stream, image));
    EXPECT_EQ(locks, "LiUi");
    EXPECT_EQ(image.LockBuffer(), nullptr);
}

} // namespace
