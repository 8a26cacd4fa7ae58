/*
 * Tests the texture loader against an in-memory pack. Each test stores files under the registered
 * "res" prefix and calls l3dLoadTextureImage with the pack number. It then checks the picture's
 * size and kind, its BGRA bytes and the alpha flag. Colour comes from the colour picture, and
 * alpha, when an "_a" picture exists, comes from that picture's greens. Each failure must throw
 * LExceptGame and show exactly one error box that names the pack path.
 */
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "tests/base/memory_pack.h"
#include "bmp_bytes.h"
#include "image/dbtl/dimage.h"
#include "image/texture/l3d_texture_image.h"
#include "image_probe.h"
#include "image_streams.h"
#include "png_fixture.h"
#include "tests/base/error_capture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using dbtl::DImage;

// A 2 x 1 RGB picture.
std::string Png(std::uint8_t r0, std::uint8_t g0, std::uint8_t b0, std::uint8_t r1, std::uint8_t g1, std::uint8_t b1)
{
    // The other fields keep their defaults of one row of 8-bit RGB, so the six bytes are two
    // pixels.
    PngPicture picture;
    picture.width = 2;
    picture.rows = {r0, g0, b0, r1, g1, b1};
    return WritePng(picture);
}

// A 24-bit picture of `width` x 1 with the given greens.
std::string GreenBmp(std::int32_t width, std::uint8_t green0, std::uint8_t green1)
{
    // 24-bit BMP rows store blue, green, red, so only the middle byte of each pixel varies.
    std::string row{'\x01', static_cast<char>(green0), '\x02', '\x01', static_cast<char>(green1), '\x02'};
    // Rows are padded to a multiple of 4 bytes. Width 2 gives 8; width 3 gives 12, with a third
    // all-zero pixel; width 1 truncates to 4.
    row.resize(static_cast<std::size_t>((3 * width + 3) / 4 * 4), '\0');
    return Bmp().Width(width).Rows(row).Bytes();
}

class TextureImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears whatever an earlier test registered before the override and pack are set up
        // again.
        lfmTerm();
        lErrSetMode(L3D_ERRMODE_SHOW);
        pack.Create();
        lfmRegistOverride(pack);
        // The returned number is what the loader takes to find this pack.
        number = lfmRegistPack("res");
    }
    void TearDown() override { lfmTerm(); }

    // Names get the "res/" prefix so they resolve through the pack registered as "res".
    void Put(const std::string& name, const std::string& bytes) { pack->files["res/" + name] = bytes; }

    ErrorCapture capture;
    dbtl::rcptr<MemoryPack> pack;
    int number = 0;
};

TEST_F(TextureImageTest, ColourAloneIsOpaque)
{
    Put("tex.png", Png(10, 20, 30, 40, 50, 60));
    DImage destination;
    // The destination starts with another kind and size, to show that the loader replaces both.
    ASSERT_TRUE(destination.Create(5, 5, DIMG_RGB565));
    // Starts true so the test shows that the loader clears it.
    bool hasAlpha = true;
    l3dLoadTextureImage(number, destination, hasAlpha, "tex");
    EXPECT_FALSE(hasAlpha);
    EXPECT_EQ(destination.GetFormat(), DIMG_BGRA8888);
    EXPECT_EQ(destination.GetWidth(), 2u);
    EXPECT_EQ(destination.GetHeight(), 1u);
    // Bytes are blue, green, red, alpha; with no alpha picture, alpha is 255.
    EXPECT_EQ(PixelAt(destination, 0, 0), (Bytes{30, 20, 10, 255}));
    EXPECT_EQ(PixelAt(destination, 1, 0), (Bytes{60, 50, 40, 255}));
}

TEST_F(TextureImageTest, AlphaComesFromTheGreenOfTheAlphaPicture)
{
    Put("tex.png", Png(10, 20, 30, 40, 50, 60));
    Put("tex_a.bmp", GreenBmp(2, 0x80, 0x07));
    DImage destination;
    bool hasAlpha = false;
    l3dLoadTextureImage(number, destination, hasAlpha, "tex");
    EXPECT_TRUE(hasAlpha);
    // Alpha takes the alpha picture's green values, 0x80 and 0x07, not its red or blue.
    EXPECT_EQ(PixelAt(destination, 0, 0), (Bytes{30, 20, 10, 0x80}));
    EXPECT_EQ(PixelAt(destination, 1, 0), (Bytes{60, 50, 40, 0x07}));
}

TEST_F(TextureImageTest, TheBareNameThenTheExtensionOrderWins)
{
    Put("tex.bmp", GreenBmp(2, 1, 1));
    Put("tex.png", Png(7, 7, 7, 7, 7, 7));
    DImage destination;
    bool hasAlpha = false;
    l3dLoadTextureImage(number, destination, hasAlpha, "tex");
    // With both tex.bmp and tex.png present, the PNG is used; the BMP would have given green 1.
    EXPECT_EQ(PixelAt(destination, 0, 0), (Bytes{7, 7, 7, 255}));

    // A file named exactly "tex" is then preferred over any name with an extension.
    Put("tex", Png(9, 9, 9, 9, 9, 9));
    l3dLoadTextureImage(number, destination, hasAlpha, "tex");
    EXPECT_EQ(PixelAt(destination, 0, 0), (Bytes{9, 9, 9, 255}));
}

TEST_F(TextureImageTest, FatalErrorsNameThePackPath)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::string message;
    };
    const Case cases[] = {
        {"alpha of another size",
         {{"tex.png", Png(1, 2, 3, 4, 5, 6)}, {"tex_a.bmp", GreenBmp(3, 0, 0)}},
         "[l3dLoadTextureImage] カラー画像とアルファ画像のサイズが違う(res/tex)"},
        {"colour that no reader takes", {{"tex.png", "not a picture"}},
         "[l3dLoadTextureImage] カラー画像(res/tex)を読み込めません"},
        {"alpha that no reader takes", {{"tex.png", Png(1, 2, 3, 4, 5, 6)}, {"tex_a.jpg", "junk"}},
         "[l3dLoadTextureImage] アルファ画像(res/tex_a)を読み込めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files and captured boxes are reset for each case, so each case sees only its own pack
        // contents and messages.
        pack->files.clear();
        for (const auto& [name, bytes] : c.files) {
            Put(name, bytes);
        }
        ErrorCapture::boxes().clear();
        DImage destination;
        bool hasAlpha = false;
        EXPECT_THROW(l3dLoadTextureImage(number, destination, hasAlpha, "tex"), LExceptGame);
        // Exactly one error box may appear, and it must contain the message with the pack path
        // res/tex.
        ASSERT_EQ(ErrorCapture::boxes().size(), 1u);
        EXPECT_NE(ErrorCapture::boxes()[0].find(c.message), std::string::npos) << ErrorCapture::boxes()[0];
    }
}

} // namespace
