/*
 * Exercises the plug-in loader and the decoder that runs pictures through the loaded plug-ins.
 * Each test gets its own directory, copies built plug-in variants into it and loads the directory.
 * It then decodes pictures in the test plug-in's format, which TestPicture frames around a DibInfo
 * block. Setup and teardown both call _DSusieTerm, so no loaded plug-in outlives a test. Probe
 * reads counters that the test plug-in exports from the copy already loaded.
 */
#include "bmp_bytes.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_load.h"
#include "image/load/dsusie.h"
#include "image_probe.h"
#include "image_streams.h"
#include "tests/base/error_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using dbtl::DData;
using dbtl::DImage;

// A bitmap info block as a plug-in hands it back: the 40-byte header, then
// `tail` (masks or palette).
std::string DibInfo(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression = 0,
                    std::uint32_t clrUsed = 0, const std::string& tail = "", std::uint32_t biSize = 40)
{
    // Field order is header size, width, height, one plane, bit count, compression, three zero
    // fields, colours used and one zero field. That is 4+4+4+2+2+4×6 = 40 bytes when tail is
    // empty. biSize is written as given, so it can disagree with the real length. A negative
    // height marks a top-down picture.
    return Le32(biSize) + Le32(static_cast<std::uint32_t>(width)) + Le32(static_cast<std::uint32_t>(height)) +
           Le16(1) + Le16(bitCount) + Le32(compression) + Le32(0) + Le32(0) + Le32(0) + Le32(clrUsed) + Le32(0) +
           tail;
}

// A picture of the test plug-in's format.
std::string TestPicture(const std::string& info, const std::string& bits, char mode = 0,
                        const char* magic = "TPIC")
{
    // The layout is four magic bytes, one mode byte that the test plug-in reads, then the info
    // block and the pixel bits, each preceded by its length written with Le32.
    return std::string(magic, 4) + mode + Le32(static_cast<std::uint32_t>(info.size())) + info +
           Le32(static_cast<std::uint32_t>(bits.size())) + bits;
}

class DSusieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _DSusieTerm();
        // The process id and the test name keep concurrent test runs from sharing a directory.
        directory = fs::temp_directory_path() /
                    ("spi_test_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    void TearDown() override
    {
        _DSusieTerm();
        fs::remove_all(directory);
    }
    // Puts a built plug-in variant into the directory under a file name.
    void Install(const char* variant, const char* fileName)
    {
        // copy_file with default options throws if the target name already exists.
        fs::copy_file(fs::path(FACEOFF_SPI_DIRECTORY) / (std::string(variant) + ".spi"), directory / fileName);
    }
    void LoadAll() { _DSusieLoadDirectory(directory.c_str()); }

    // A probe of a loaded copy of the test plug-in.
    template <class Result>
    Result Probe(const char* fileName, const char* probe)
    {
        // RTLD_NOLOAD returns a handle only if this file is already loaded, so the probe reads the
        // state of that very copy. The matching dlclose only drops the extra reference.
        void* module = dlopen((directory / fileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(module, nullptr) << fileName;
        if (module == nullptr) {
            return Result{};
        }
        // Each probe symbol is taken as a function with no arguments that returns Result.
        auto function = reinterpret_cast<Result (*)()>(dlsym(module, probe));
        const Result result = function();
        dlclose(module);
        return result;
    }

    bool Decode(const std::string& bytes, DImage& image, const char* name = "picture")
    {
        DData stream;
        OpenBytes(stream, bytes, name);
        return DimgLoadSusie(image, stream);
    }

    fs::path directory;
};

// Only a.spi and b.SPI load, in name order, with the extension matched in either case. c.txt, the
// directory d.spi and the non-object e.spi are passed over, and e.spi leaves no log line.
TEST_F(DSusieTest, LoadsSpiFilesInNameOrderAndPassesOverTheRest)
{
    ErrorCapture capture;
    Install("other", "b.SPI");
    Install("good", "a.spi");
    Install("good", "c.txt");
    fs::create_directories(directory / "d.spi");
    std::ofstream(directory / "e.spi") << "not a shared object";
    LoadAll();
    EXPECT_EQ(_DSusieGetCount(), 2u);
    const std::string dir = directory.string();
    EXPECT_EQ(capture.LogText(), "[_DSusieInit] \"" + dir + "/a.spi\": loaded.\r\n[_DSusieInit] \"" + dir +
                                     "/b.SPI\": loaded.\r\n");
    _DSusieTerm();
    EXPECT_EQ(_DSusieGetCount(), 0u);
}

// Each round installs one variant and removes it before the next load, so the count and the log
// reflect that variant alone. A missing GetPluginInfo is logged in its own format, which is why
// its logged entry is null.
TEST_F(DSusieTest, VersionTextAndExportsDecideWhatLoads)
{
    struct Case {
        const char* variant;
        bool loads;
        const char* logged;
    };
    const Case cases[] = {
        {"lower", true, "\": loaded.\r\n"},
        {"version", false, "\": version error.\r\n"},
        {"nopicture", false, "\": can't find functions.\r\n"},
        {"noinfo", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ErrorCapture capture;
        const std::string file = std::string(c.variant) + ".spi";
        Install(c.variant, file.c_str());
        LoadAll();
        EXPECT_EQ(_DSusieGetCount(), c.loads ? 1u : 0u);
        const std::string path = (directory / file).string();
        const std::string expected =
            c.logged ? "[_DSusieInit] \"" + path + c.logged
                     : "[_DSusieInit] can't get \"GetPluginInfo\" in \"" + path + "\"\r\n";
        EXPECT_EQ(capture.LogText(), expected);
        _DSusieTerm();
        fs::remove(directory / file);
    }
}

// With no plug-ins loaded, the decode fails and the image gets no buffer.
TEST_F(DSusieTest, NoPluginsMeansNoPicture)
{
    DImage image;
    EXPECT_FALSE(Decode(TestPicture(DibInfo(1, 1, 24), std::string(4, '\0')), image));
    EXPECT_EQ(image.LockBuffer(), nullptr);
}

TEST_F(DSusieTest, BottomUpPaletteBecomesTopDownBgr)
{
    Install("good", "a.spi");
    LoadAll();
    // Palette entries are four bytes, and BGR888 output keeps the first three in the same order.
    const std::string palette = std::string("\x10\x20\x30\x00", 4) + std::string("\x40\x50\x60\x00", 4);
    // Rows of 4 bytes; the bottom row first.
    const std::string bits = std::string("\x01\x00\x01\x00", 4) + std::string("\x00\x01\x00\x00", 4);
    DImage image;
    // Three 8-bit pixels fill 3 bytes, padded to 4 per row. The image pitch of 12 is 3 pixels × 3
    // bytes rounded up to a multiple of 4. The top image row comes from the second bits row,
    // indices 0, 1, 0.
    ASSERT_TRUE(Decode(TestPicture(DibInfo(3, 2, 8, 0, 2, palette), bits), image));
    EXPECT_EQ(image.GetFormat(), DIMG_BGR888);
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetPitch(), 12u);
    EXPECT_EQ(PixelAt(image, 0, 0), (Bytes{0x10, 0x20, 0x30}));
    EXPECT_EQ(PixelAt(image, 1, 0), (Bytes{0x40, 0x50, 0x60}));
    EXPECT_EQ(PixelAt(image, 0, 1), (Bytes{0x40, 0x50, 0x60}));
    EXPECT_EQ(PixelAt(image, 1, 1), (Bytes{0x10, 0x20, 0x30}));
}

TEST_F(DSusieTest, EveryPixelLayoutConvertsToBgr)
{
    Install("good", "a.spi");
    LoadAll();
    const std::string twoColours = std::string("\x01\x02\x03\x00", 4) + std::string("\xF1\xF2\xF3\x00", 4);
    struct Case {
        const char* name;
        std::string info;
        std::string bits;
        Bytes first;
        Bytes second;
    };
    // In the 1-bit case, byte 0x40 puts index 0 in the top bit and 1 in the next. In the 5-6-5
    // case, 0x8410 holds red 16, green 32 and blue 16; each channel widens by repeating its top
    // bits, so 16 becomes 132 (0x84) and 32 becomes 130 (0x82). In the 108-byte header case the
    // red mask is the low byte, so the output reverses the bytes to BGR.
    const Case cases[] = {
        {"1 bit", DibInfo(2, 1, 1, 0, 2, twoColours), std::string("\x40\0\0\0", 4), {1, 2, 3}, {0xF1, 0xF2, 0xF3}},
        {"4 bits", DibInfo(2, 1, 4, 0, 2, twoColours), std::string("\x10\0\0\0", 4), {0xF1, 0xF2, 0xF3}, {1, 2, 3}},
        {"16 bits, 5-5-5", DibInfo(2, 1, 16), Le16(0x7C00) + Le16(0x001F), {0, 0, 255}, {255, 0, 0}},
        {"16 bits, 5-6-5 fields", DibInfo(2, 1, 16, 3, 0, Le32(0xF800) + Le32(0x07E0) + Le32(0x001F)),
         Le16(0x07E0) + Le16(0x8410), {0, 255, 0}, {0x84, 0x82, 0x84}},
        {"24 bits top-down", DibInfo(2, -1, 24), std::string("\x0A\x0B\x0C\x0D\x0E\x0F\0\0", 8),
         {0x0A, 0x0B, 0x0C}, {0x0D, 0x0E, 0x0F}},
        {"32 bits", DibInfo(2, 1, 32), std::string("\x01\x02\x03\xFF\x04\x05\x06\x00", 8), {1, 2, 3}, {4, 5, 6}},
        {"32 bits, fields in a 108-byte header",
         DibInfo(2, 1, 32, 3, 0, Le32(0xFF) + Le32(0xFF00) + Le32(0xFF0000) + std::string(56, '\0'), 108),
         std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8), {3, 2, 1}, {6, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DImage image;
        ASSERT_TRUE(Decode(TestPicture(c.info, c.bits), image));
        EXPECT_EQ(PixelAt(image, 0, 0), c.first);
        EXPECT_EQ(PixelAt(image, 1, 0), c.second);
    }
}

TEST_F(DSusieTest, SmallFilesAreOfferedZeroPaddedAndALeadInIsSkipped)
{
    Install("good", "a.spi");
    LoadAll();
    const std::string picture = TestPicture(DibInfo(1, 1, 24), std::string("\x07\x08\x09\x00", 4));
    // The file is padded to 100 bytes. The probe shows the plug-in's 2048-byte header buffer holds
    // those bytes, followed by 1948 zero bytes.
    ASSERT_LT(picture.size(), 100u);
    const std::string file = picture + std::string(100 - picture.size(), '\x55');
    DImage image;
    ASSERT_TRUE(Decode(file, image));
    const unsigned char* header = Probe<const unsigned char*>("a.spi", "TestSpiFirstHeader");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header), 100), file);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header) + 100, 1948), std::string(1948, '\0'));

    DImage behindLeadIn;
    // The same picture placed behind 128 bytes of lead-in still decodes.
    ASSERT_TRUE(Decode(std::string(128, 'M') + picture, behindLeadIn));
    EXPECT_EQ(PixelAt(behindLeadIn, 0, 0), (Bytes{7, 8, 9}));
}

TEST_F(DSusieTest, TheFirstPluginThatAcceptsIsTheOnlyOneAsked)
{
    Install("other", "a.spi");
    Install("good", "b.spi");
    Install("good", "c.spi");
    LoadAll();
    ASSERT_EQ(_DSusieGetCount(), 3u);
    DImage image;
    // Mode 1 makes the test plug-in accept the picture and then fail. a.spi never decodes it,
    // b.spi is asked once, and c.spi is not even asked whether it supports it, so the decode fails
    // instead of moving on.
    EXPECT_FALSE(Decode(TestPicture(DibInfo(1, 1, 24), std::string(4, '\0'), 1), image));
    EXPECT_EQ(Probe<int>("a.spi", "TestSpiGetPictureCalls"), 0);
    EXPECT_EQ(Probe<int>("b.spi", "TestSpiGetPictureCalls"), 1);
    EXPECT_EQ(Probe<int>("c.spi", "TestSpiGetPictureCalls"), 0);
    EXPECT_EQ(Probe<int>("c.spi", "TestSpiIsSupportedCalls"), 0);

    DImage other;
    // a.spi decodes the XPIC magic, which is why its decode count rises to one here.
    EXPECT_TRUE(Decode(TestPicture(DibInfo(1, 1, 24), std::string(4, '\0'), 0, "XPIC"), other));
    EXPECT_EQ(Probe<int>("a.spi", "TestSpiGetPictureCalls"), 1);
}

TEST_F(DSusieTest, BadPluginOutputIsRefused)
{
    Install("good", "a.spi");
    LoadAll();
    const std::string row(4, '\x11');
    struct Case {
        const char* name;
        std::string picture;
    };
    // No case may reach the image's Create, which CreateCountingImage counts. 2048 × 2049 is one
    // row more than the pixel cap.
    const Case cases[] = {
        {"handles not from LocalAlloc", TestPicture(DibInfo(1, 1, 24), row, 2)},
        {"info block shorter than a header", TestPicture(DibInfo(1, 1, 24).substr(0, 30), row)},
        {"header size beyond the block", TestPicture(DibInfo(1, 1, 24, 0, 0, "", 200), row)},
        {"header size below 40", TestPicture(DibInfo(1, 1, 24, 0, 0, "", 12), row)},
        {"zero width", TestPicture(DibInfo(0, 1, 24), row)},
        {"negative width", TestPicture(DibInfo(-3, 1, 24), row)},
        {"INT_MIN height", TestPicture(DibInfo(1, INT_MIN, 24), row)},
        {"2 bits", TestPicture(DibInfo(1, 1, 2), row)},
        {"RLE8", TestPicture(DibInfo(1, 1, 8, 1), row)},
        {"masks missing", TestPicture(DibInfo(1, 1, 32, 3), row)},
        {"mask with a hole", TestPicture(DibInfo(1, 1, 32, 3, 0, Le32(0xF0F) + Le32(0xF000) + Le32(0xF0000)), row)},
        {"wider than any image", TestPicture(DibInfo(70000, 1, 24), row)},
        {"a huge picture from a few bytes", TestPicture(DibInfo(20000, 20000, 24), row)},
        {"one row beyond the pixel cap", TestPicture(DibInfo(2048, 2049, 24), row)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateCountingImage image;
        EXPECT_FALSE(Decode(c.picture, image));
        EXPECT_EQ(image.creates, 0);
    }
}

TEST_F(DSusieTest, MissingPaletteEntriesAreBlackAndMissingRowBytesZero)
{
    Install("good", "a.spi");
    LoadAll();
    // 256 entries announced, one present; rows of 4 bytes, the second
    // (top) row cut after 2 bytes.
    const std::string info = DibInfo(3, 2, 8, 0, 0, std::string("\x10\x20\x30\x00", 4));
    const std::string bits = std::string("\x00\x05\x00\x00", 4) + std::string("\x05\x00", 2);
    DImage image;
    ASSERT_TRUE(Decode(TestPicture(info, bits), image));
    EXPECT_EQ(PixelAt(image, 0, 1), (Bytes{0x10, 0x20, 0x30}));
    EXPECT_EQ(PixelAt(image, 1, 1), (Bytes{0, 0, 0}));
    EXPECT_EQ(PixelAt(image, 0, 0), (Bytes{0, 0, 0}));
    EXPECT_EQ(PixelAt(image, 2, 0), (Bytes{0x10, 0x20, 0x30}));
}

TEST_F(DSusieTest, DimgLoadFallsBackToThePlugins)
{
    Install("good", "a.spi");
    LoadAll();
    DData stream;
    OpenBytes(stream, TestPicture(DibInfo(1, 1, 24), std::string("\x01\x02\x03\x00", 4)));
    DImage image;
    // Only a plug-in can read this format, so Done shows that DimgLoad reached the plug-ins.
    ASSERT_EQ(DimgLoad(stream, image), DimgRead::Done);
    EXPECT_EQ(image.GetFormat(), DIMG_BGR888);
    EXPECT_EQ(PixelAt(image, 0, 0), (Bytes{1, 2, 3}));
}

} // namespace
