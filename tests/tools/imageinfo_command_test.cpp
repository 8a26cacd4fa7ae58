/*
 * Tests the imageinfo command, which takes exactly one image path and prints its info as
 * tab-separated name and value lines. Warnings from the image's .ait side file go to the error
 * stream as UTF-8. PNGs are made with libpng's simplified writer in a temporary directory.
 */
#include "tools/imageinfo/imageinfo_command.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

class ImageinfoCommand : public ::testing::Test {
protected:
    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        return tools::RunImageinfoCommand(arguments, out, err);
    }

    void Write(const char* name, const std::string& bytes)
    {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }

    // A grey PNG of the size, written with libpng's simplified writer.
    void WritePng(const char* name, uint32_t width, uint32_t height)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_GRAY;
        // One byte per pixel, all the same grey.
        const std::vector<uint8_t> pixels(size_t{width} * height, 0x40);
        png_alloc_size_t size = 0;
        // The first call, with no buffer, only reports the size the second call needs.
        ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
        std::string bytes(size, '\0');
        ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
        Write(name, bytes);
    }

    kovtest::TempDir temp;
    const fs::path root{temp.path()};
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ImageinfoCommand, PrintsTheInfoAndTheSideFilesWarnings)
{
    WritePng("sprite.png", 96, 64);
    EXPECT_EQ(Run({(root / "sprite.png").string()}), 0);
    EXPECT_EQ(out.str(), "width\t96\nheight\t64\nflags\t0x5\ncellWidth\t96\ncellHeight\t64\ncellCountX\t1\n"
                         "cellCountY\t1\nblend\t2\n");
    EXPECT_EQ(err.str(), "");

    // The .ait file beside the picture sets three by two cells, so each cell is 96 / 3 by 64 / 2,
    // 32 by 32, and the flags change. The unrecognised blend value and option each bring a
    // warning.
    Write("sprite.ait", "@prop noalpha cellCount=\"3 2\" blend=glow\n@prop blend=add shiny\n");
    EXPECT_EQ(Run({(root / "sprite.png").string()}), 0);
    EXPECT_EQ(out.str(), "width\t96\nheight\t64\nflags\t0xe\ncellWidth\t32\ncellHeight\t32\ncellCountX\t3\n"
                         "cellCountY\t2\nblend\t2\n");
    // The command writes UTF-8; narrow literals of the tree are code page 932.
    const char8_t* warnings = u8"Warning: [_kovImageLoadCommonInfo] blendに指定された\"glow\"は認識できない\n"
                              u8"Warning: [_kovImageLoadCommonInfo] [line:2] 認識できないオプション(shiny)\n";
    EXPECT_EQ(err.str(), reinterpret_cast<const char*>(warnings));
}

TEST_F(ImageinfoCommand, FailsForWhatItCannotDescribe)
{
    Write("text.png", "not a picture");
    fs::create_directory(root / "folder.png");
    // A file that is not a picture, a missing path and a directory each exit with 1, print nothing
    // and write some message.
    for (const char* name : {"text.png", "missing.png", "folder.png"}) {
        EXPECT_EQ(Run({(root / name).string()}), 1) << name;
        EXPECT_EQ(out.str(), "") << name;
        EXPECT_NE(err.str(), "") << name;
    }
    // The command takes exactly one argument; none or two exit with 2.
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"a", "b"}), 2);
}

} // namespace
