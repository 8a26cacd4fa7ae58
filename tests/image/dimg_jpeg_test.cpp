#include "base/kov/kovrunending.h"
#include "bmp_bytes.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_jpeg.h"
#include "image/load/dimg_load.h"
#include "image_probe.h"
#include "image_streams.h"
#include "jpeg_fixture.h"
#include "png_fixture.h"
#include "tests/base/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using dbtl::DData;
using dbtl::DImage;

bool LoadJpeg(const std::string& bytes, DImage& image)
{
    DData stream;
    OpenBytes(stream, bytes);
    return DimgLoadJpeg(image, stream) == DimgRead::Done;
}

// A smooth colour picture that JPEG keeps well.
std::vector<std::uint8_t> Gradient(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
            pixels.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
            pixels.push_back(static_cast<std::uint8_t>(128 + 60 * std::sin((x + y) / 9.0)));
        }
    }
    return pixels;
}

double MeanDifference(const DImage& image, const std::vector<std::uint8_t>& pixels, int components)
{
    double total = 0;
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < image.GetWidth(); ++x) {
            const Bytes got = PixelAt(image, x, y);
            for (int c = 0; c < 3; ++c) {
                const std::size_t at = (std::size_t{y} * image.GetWidth() + x) * components + (components == 1 ? 0 : c);
                total += std::abs(got[c] - pixels[at]);
            }
        }
    }
    return total / (3.0 * image.GetWidth() * image.GetHeight());
}

TEST(DimgLoadJpeg, BaselineAndProgressiveStayCloseToTheirSource)
{
    const auto pixels = Gradient(61, 37);
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        DImage image;
        ASSERT_TRUE(LoadJpeg(WriteJpeg(61, 37, 3, pixels, 95, progressive), image));
        EXPECT_EQ(image.GetFormat(), DIMG_RGB888);
        EXPECT_EQ(image.GetWidth(), 61u);
        EXPECT_EQ(image.GetHeight(), 37u);
        EXPECT_LT(MeanDifference(image, pixels, 3), 2.0);
    }
}

TEST(DimgLoadJpeg, GreyLoadsWithEqualChannels)
{
    std::vector<std::uint8_t> grey;
    for (std::uint32_t i = 0; i < 24 * 16; ++i) {
        grey.push_back(static_cast<std::uint8_t>(i % 24 * 10));
    }
    DImage image;
    ASSERT_TRUE(LoadJpeg(WriteJpeg(24, 16, 1, grey, 95, false), image));
    EXPECT_EQ(image.GetFormat(), DIMG_RGB888);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 24; ++x) {
            const Bytes p = PixelAt(image, x, y);
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[1], p[2]);
        }
    }
    EXPECT_LT(MeanDifference(image, grey, 1), 2.0);
}

TEST(DimgLoadJpeg, ACutFileDecodesWhatItHas)
{
    const auto pixels = Gradient(64, 64);
    const std::string jpeg = WriteJpeg(64, 64, 3, pixels, 90, false);
    DImage image;
    ASSERT_TRUE(LoadJpeg(jpeg.substr(0, jpeg.size() * 3 / 4), image));
    EXPECT_EQ(image.GetWidth(), 64u);
    EXPECT_EQ(image.GetHeight(), 64u);
    EXPECT_LT(std::abs(PixelAt(image, 5, 5)[0] - pixels[(5 * 64 + 5) * 3]), 8);
}

PngPicture OnePixelPng()
{
    PngPicture picture;
    picture.rows = {1, 2, 3};
    return picture;
}

TEST(DimgLoadJpeg, RefusesOtherDataAndLyingHeaders)
{
    const std::string jpeg = WriteJpeg(16, 16, 3, Gradient(16, 16), 90, false);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"a PNG", WritePng(OnePixelPng())},
        {"a BMP", Bmp().Rows(std::string(4, '\0')).Bytes()},
        {"only the start of image marker", jpeg.substr(0, 2)},
        {"30000 x 30000 in a small file", PatchJpegSize(jpeg, 30000, 30000)},
        {"zero width", PatchJpegSize(jpeg, 0, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateCountingImage image;
        EXPECT_FALSE(LoadJpeg(c.bytes, image));
        EXPECT_EQ(image.creates, 0);
    }
}

TEST(DimgLoadJpeg, ReleasesTheImageWhenDecodingFailsMidway)
{
    const std::string jpeg = WriteJpeg(64, 64, 3, Gradient(64, 64), 90, false);
    // A second frame header in the middle of the scan data: libjpeg decodes
    // up to it, then stops with a fatal error when it reads the marker.
    const std::size_t frame = jpeg.find("\xFF\xC0");
    const std::size_t scan = jpeg.find("\xFF\xDA");
    ASSERT_NE(frame, std::string::npos);
    ASSERT_NE(scan, std::string::npos);
    const std::size_t frameLength = static_cast<unsigned char>(jpeg[frame + 2]) << 8 | static_cast<unsigned char>(jpeg[frame + 3]);
    std::size_t middle = (scan + jpeg.size()) / 2;
    while (static_cast<unsigned char>(jpeg[middle - 1]) == 0xFF) {
        ++middle;
    }
    const std::string broken = jpeg.substr(0, middle) + jpeg.substr(frame, 2 + frameLength) + jpeg.substr(middle);
    CreateCountingImage image;
    EXPECT_FALSE(LoadJpeg(broken, image));
    EXPECT_EQ(image.creates, 1);
    EXPECT_EQ(image.LockBuffer(), nullptr);
}

TEST(DimgLoadJpeg, RestoresTheThrowFlag)
{
    const std::string jpeg = WriteJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 99), 90, false);
    for (const std::string& bytes : {jpeg, std::string("nothing")}) {
        DData stream;
        OpenBytes(stream, bytes);
        stream.SetThrow(true);
        DImage image;
        EXPECT_EQ(DimgLoadJpeg(image, stream) == DimgRead::Done, bytes == jpeg);
        EXPECT_TRUE(stream.GetThrow());
    }
}

// Flat pictures at the pixel cap: libjpeg compresses them in a few
// milliseconds, and the decode work depends on the shape, not the pixels.
std::string GreyAtTheCap(bool progressive)
{
    return WriteJpeg(2048, 2048, 1, std::vector<std::uint8_t>(2048 * 2048, 128), 90, progressive);
}

std::string ColourAtTheCap(bool progressive)
{
    return WriteJpeg(2048, 2048, 3, std::vector<std::uint8_t>(2048 * 2048 * 3, 77), 90, progressive);
}

std::string SmallProgressiveGrey()
{
    return WriteJpeg(16, 16, 1, std::vector<std::uint8_t>(16 * 16, 9), 90, true);
}

// A file may repeat scans without end; each costs a pass over its blocks.
// The reader refuses one beyond its bounds as it refuses any corrupt JPEG,
// and the chain reports it under the file's name, with nothing created.
TEST(DimgLoadJpeg, RefusesFilesThatRepeatScansBeyondTheBounds)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"100,000 empty scans over a 2048 x 2048 grey picture (1 MB)", WithEmptyScans(GreyAtTheCap(true), 100000)},
        {"a small progressive picture with 257 scans", WithEmptyScans(SmallProgressiveGrey(), 257 - 6)},
        {"a sequential picture repeating a component's scan",
         WithEmptyScans(WriteJpegScanPerComponent(16, 16, Gradient(16, 16), 90), 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        DData stream;
        OpenBytes(stream, c.bytes, "scans.jpg");
        CreateCountingImage image;
        EXPECT_EQ(DimgLoad(stream, image), DimgRead::Refused);
        EXPECT_EQ(image.creates, 0);
        EXPECT_EQ(capture.LogText(), "[DimgLoad] \"scans.jpg\": Load Error\r\n");
    }
}

// The work of a decode, counted in scans and in blocks taken by a scan, for
// files of every shape within the pixel cap: honest ones load with the work
// their structure asks for, and one that repeats scans stops at the first
// scan beyond a bound, before decoding it. At the cap a grey picture has
// 65536 blocks, a colour one 98304 (its chrominance at half resolution).
TEST(DimgLoadJpeg, DecodeWorkStaysWithinTheBoundsForEveryShape)
{
    const std::string greyProgressive = GreyAtTheCap(true);
    const std::uint64_t greyBlocks = 65536;
    const std::uint64_t scansToTheBlockBound = kDimgJpegMaxBlocks / greyBlocks;
    const std::string smallProgressive = SmallProgressiveGrey();
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        std::uint64_t scans;
        std::uint64_t blocks;
    };
    const Case cases[] = {
        {"baseline grey", GreyAtTheCap(false), true, 1, greyBlocks},
        {"baseline colour", ColourAtTheCap(false), true, 1, 98304},
        {"a scan per component", WriteJpegScanPerComponent(2048, 2048, std::vector<std::uint8_t>(2048 * 2048 * 3, 5), 90),
         true, 3, 98304},
        // Luminance in six passes, DC of all three twice, chrominance AC twice each.
        {"progressive colour", ColourAtTheCap(true), true, 10, 524288},
        {"progressive grey", greyProgressive, true, 6, 6 * greyBlocks},
        {"progressive grey, empty scans up to the block bound", WithEmptyScans(greyProgressive, scansToTheBlockBound - 6),
         true, scansToTheBlockBound, scansToTheBlockBound * greyBlocks},
        {"progressive grey, 100,000 empty scans (1 MB)", WithEmptyScans(greyProgressive, 100000), false,
         scansToTheBlockBound + 1, (scansToTheBlockBound + 1) * greyBlocks},
        {"small progressive, scans up to the scan bound", WithEmptyScans(smallProgressive, kDimgJpegMaxScans - 6), true,
         kDimgJpegMaxScans, 4 * kDimgJpegMaxScans},
        {"small progressive, 100,000 empty scans", WithEmptyScans(smallProgressive, 100000), false,
         kDimgJpegMaxScans + 1, 4 * (kDimgJpegMaxScans + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DData stream;
        OpenBytes(stream, c.bytes);
        DImage image;
        DimgJpegWork work;
        EXPECT_EQ(DimgLoadJpeg(image, stream, work) == DimgRead::Done, c.loads);
        EXPECT_EQ(work.scans, c.scans);
        EXPECT_EQ(work.blocks, c.blocks);
    }
}

// The questions the decode asked whether the run is ending; the run is
// ending from question `stopFrom` on.
std::uint32_t stopQuestions = 0;
std::uint32_t stopFrom = 0;

bool EndingFromQuestion()
{
    return ++stopQuestions >= stopFrom;
}

// A progressive picture at the block bound decodes for seconds under load,
// a baseline one at the pixel cap for a good part of one. The decode asks
// whether the run is ending as each scan starts and at every row between,
// and ends at the first yes, before the next scan or row, with the stop as
// its outcome and nothing created or left. (Without a stop the same
// pictures load: see the bounds above.)
TEST(DimgLoadJpeg, TheRunsEndStopsTheDecodeAtTheNextScanOrRow)
{
    const std::uint64_t greyBlocks = 65536;
    const auto scansToTheBlockBound = static_cast<std::uint32_t>(kDimgJpegMaxBlocks / greyBlocks);
    const std::string atTheBound = WithEmptyScans(GreyAtTheCap(true), scansToTheBlockBound - 6);
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t stopFrom;
        std::uint32_t scans;
        int creates;
    };
    const Case cases[] = {
        {"the run ending before the decode", atTheBound, 1, 1, 0},
        {"the run ending within the first scan", atTheBound, 20, 1, 0},
        {"the run ending some scans in", atTheBound, 2000, 2, 0},
        // One scan holds the whole picture: only the rows apart answer.
        {"the run ending at a row of a baseline picture", GreyAtTheCap(false), 20, 1, 1},
    };
    kovRunEndingSetQuery(EndingFromQuestion);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopQuestions = 0;
        stopFrom = c.stopFrom;
        DData stream;
        OpenBytes(stream, c.bytes);
        CreateCountingImage image;
        DimgJpegWork work;
        EXPECT_EQ(DimgLoadJpeg(image, stream, work), DimgRead::Stopped);
        EXPECT_TRUE(work.stopped);
        EXPECT_EQ(stopQuestions, c.stopFrom);
        EXPECT_LE(work.scans, c.stopFrom);
        EXPECT_GE(work.scans, c.scans);
        EXPECT_LT(work.scans, scansToTheBlockBound);
        EXPECT_EQ(image.creates, c.creates);
        EXPECT_EQ(image.LockBuffer(), nullptr);
    }
    kovRunEndingSetQuery(nullptr);
}

} // namespace
