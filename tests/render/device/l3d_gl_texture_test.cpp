/*
 * Draws textures into the fixture's 32 x 32 headless target and compares the pixels read back with
 * a generated picture. Pictures are stored as files in a memory pack registered under "res", then
 * loaded through CreateTexturePack, or built from an image. draw binds a textured shader and a
 * quad, sets point sampling, clears, draws and reads the frame back. expectPicture runs it twice,
 * once for colour and once with alpha blending over black so that alpha appears as grey, and
 * compares each pixel with a per-pixel rule. Further tests cover mipmap level one and a screenshot
 * saved after a clear.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "image/dimg_mipmap_blit.h"
#include "image/dimg_stretch_blit.h"
#include "image/load/dimg_load.h"
#include "render/device/l3dbuffer.h"
#include "render/device/l3dshader.h"
#include "render/device/l3dtexture.h"
#include "tests/base/fake_override.h"
#include "tests/render/device/l3d_gl_fixture.h"
#include "tests/render/device/l3d_texture_support.h"

namespace {

constexpr uint32_t kTextureTargetSize = L3DGlTest::kGlTargetSize;

constexpr const char* kTextured = R"(void main()
{
    oPos = vec4(vPosition.xyz, 1.0);
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
}
)";

// Flat 4 x 4 blocks of 565 colours on the left half, a smooth ramp along one
// line of the colour cube on the right; alpha varies with x + y.
std::array<uint8_t, 4> testPicture(uint32_t x, uint32_t y)
{
    // x + y is at most 62, so alpha peaks at 248 and fits a byte; at (3, 5) it is 32.
    const uint8_t alpha = static_cast<uint8_t>((x + y) * 4);
    if (x < 16) {
        // Numbers the 4 x 4-pixel blocks 0 to 15 across the left half; (5, 9) lies in block 1 + 2
        // * 4 = 9, giving r5 9, g6 45 and b5 36 % 32 = 4.
        const uint32_t block = x / 4 + y / 4 * 4;
        const uint32_t r5 = block, g6 = 63 - 2 * block, b5 = (9 + 3 * block) % 32;
        // 565 colours widened by repeating their high bits.
        const uint8_t r = static_cast<uint8_t>(r5 << 3 | r5 >> 2);
        const uint8_t g = static_cast<uint8_t>(g6 << 2 | g6 >> 4);
        const uint8_t b = static_cast<uint8_t>(b5 << 3 | b5 >> 2);
        return {r, g, b, alpha};
    }
    // x runs from 16 to 31, so t is at most 15 * 6 + 31 * 3 = 183; (20, 10) gives t = 54 and the
    // colour (54, 173, 87).
    const uint8_t t = static_cast<uint8_t>((x - 16) * 6 + y * 3);
    return {t, static_cast<uint8_t>(200 - t / 2), static_cast<uint8_t>(60 + t / 2), alpha};
}

class L3DGlTextureTest : public L3DGlTest {
protected:
    void SetUp() override
    {
        L3DGlTest::SetUp();
        // A skipped base has made no device, so nothing is registered.
        if (IsSkipped()) return;
        // Clears the file manager before registering the memory pack as an override and opening
        // "res", whose number the tests pass to CreateTexturePack.
        lfmTerm();
        pack.Create();
        lfmRegistOverride(pack);
        number = lfmRegistPack("res");
    }
    void TearDown() override
    {
        // Releases the shader and buffers before the base fixture releases the device and closes
        // the layer.
        shader.Reset();
        quad.Reset();
        triangles.Reset();
        lfmTerm();
        L3DGlTest::TearDown();
    }

    void put(const std::string& name, const std::string& bytes) { pack->files["res/" + name] = bytes; }

    // Draws the texture over the square of `side` pixels at the top left,
    // texel centres on pixel centres when the sizes agree, point-sampled.
    // The first pass shows its colour, the second its alpha as grey over
    // black.
    std::vector<uint32_t> draw(L3DTexture& texture, uint32_t side, bool alphaPass)
    {
        // The shader is built on the first draw and reused by later ones.
        if (!shader) {
            dbtl::DData member;
            openMemory(member, "textured", vertexShaderMember(kTextured));
            device.CreateVShader(shader, member);
        }
        // Direct3D puts pixel centres on whole coordinates: half a pixel up
        // and to the left puts them on texel centres.
        const float right = -1.0f + 2.0f * static_cast<float>(side) / kTextureTargetSize;
        const float bottom = 1.0f - 2.0f * static_cast<float>(side) / kTextureTargetSize;
        const float half = 1.0f / kTextureTargetSize;
        const auto at = [&](float x, float y, float u, float v) {
            RendererVertex vertex{};
            vertex.x = x - half;
            vertex.y = y + half;
            vertex.z = 0.5f;
            vertex.diffuse = 0xFFFFFFFF;
            vertex.u = u;
            vertex.v = v;
            return vertex;
        };
        // u runs from 0 to 1 left to right and v from 0 to 1 top to bottom, so the texture fills
        // the square.
        const RendererVertex corners[4] = {at(-1, 1, 0, 0), at(right, 1, 1, 0), at(-1, bottom, 0, 1),
                                           at(right, bottom, 1, 1)};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        // Each draw makes new buffers, replacing those of the previous draw.
        device.CreateVBuffer(quad, corners, sizeof corners);
        device.CreateIBuffer(triangles, indices, sizeof indices);

        IDirect3DDevice9* d3d = device.device;
        device.ResetState();
        device.state.vertexShader = shader->shader;
        d3d->SetVertexShader(shader->shader);
        device.state.streamSource = quad->buffer;
        d3d->SetStreamSource(0, quad->buffer, 0, sizeof(RendererVertex));
        device.state.indices = triangles->buffer;
        d3d->SetIndices(triangles->buffer);
        device.SetStateTexture(0, texture.texture);
        device.SetStateRender(D3DRS_CULLMODE, D3DCULL_NONE);
        device.SetStateSampler(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device.SetStateSampler(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device.SetStateSampler(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        // The engine's default bias picks sharper levels than the size asks.
        device.SetStateSampler(0, D3DSAMP_MIPMAPLODBIAS, 0);
        device.SetStateTexStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device.SetStateTexStage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device.SetStateTexStage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        // The colour pass shows the texel. The alpha pass selects the white diffuse and blends it
        // by the texel's alpha over the black clear, so each channel equals that alpha.
        device.SetStateTexStage(0, D3DTSS_COLOROP, alphaPass ? D3DTOP_SELECTARG2 : D3DTOP_SELECTARG1);
        device.SetStateTexStage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        if (alphaPass) {
            device.SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
            device.SetStateRender(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device.SetStateRender(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        device.FlushState();
        EXPECT_EQ(d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(d3d->BeginScene(), D3D_OK);
        EXPECT_EQ(d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
        EXPECT_EQ(d3d->EndScene(), D3D_OK);
        return frame();
    }

    // Compares each pixel of the drawn square with the rule's texel: colour,
    // then alpha, each channel within `tolerance` (the rule's alpha cut to
    // `alphaBits`). Flat 565 blocks of the test picture must be exact.
    void expectPicture(L3DTexture& texture, const PixelRule& rule, int tolerance, int alphaBits, bool flatExact)
    {
        const std::vector<uint32_t> colour = draw(texture, kTextureTargetSize, false);
        const std::vector<uint32_t> alpha = draw(texture, kTextureTargetSize, true);
        for (uint32_t y = 0; y < kTextureTargetSize; ++y) {
            for (uint32_t x = 0; x < kTextureTargetSize; ++x) {
                const std::array<uint8_t, 4> want = rule(x, y);
                const uint32_t got = colour[y * kTextureTargetSize + x];
                // When flatExact is set, the flat blocks on the left half get no tolerance.
                const int allowed = flatExact && x < 16 ? 0 : tolerance;
                const int channels[3] = {static_cast<int>(got >> 16 & 255), static_cast<int>(got >> 8 & 255),
                                         static_cast<int>(got & 255)};
                for (int c = 0; c < 3; ++c)
                    EXPECT_LE(std::abs(channels[c] - want[c]), allowed) << "colour " << c << " at " << x << "," << y;
                // Cuts the expected alpha to the stored bits and widens it again; with 4 bits, 248
                // becomes 15 and then 255, and 32 becomes 2 and then 34. The green channel of the
                // alpha pass is then compared within 1.
                const int cut = alphaBits == 8 ? want[3] : (want[3] >> (8 - alphaBits)) * 255 / ((1 << alphaBits) - 1);
                EXPECT_LE(std::abs(static_cast<int>(alpha[y * kTextureTargetSize + x] >> 8 & 255) - cut), 1)
                    << "alpha at " << x << "," << y;
            }
        }
    }

    bool hasCompressedTextures() const { return device.capabilities & L3D_DEVCAPS_COMPRESSED; }

    dbtl::rcptr<MemoryPack> pack;
    int number = 0;
    dbtl::rcptr<L3DVShader> shader;
    dbtl::rcptr<L3DVBuffer> quad;
    dbtl::rcptr<L3DIBuffer> triangles;
};

TEST_F(L3DGlTextureTest, ATextureDataFileDrawsItsBlocksWhereTheContextHasS3tc)
{
    // The data files below are compressed, so the test needs S3TC.
    if (!hasCompressedTextures()) GTEST_SKIP() << "the context reports no S3TC texture compression";
    // The flag picks the variant with alpha, used for the DXT3 file.
    put("dxt1.dgt", dgtOf(kTextureTargetSize, false, testPicture));
    put("dxt3.dgt", dgtOf(kTextureTargetSize, true, testPicture));
    dbtl::rcptr<L3DTexture> dxt1;
    dbtl::rcptr<L3DTexture> dxt3;
    device.CreateTexturePack(dxt1, "dxt1", number, "dxt1", false);
    device.CreateTexturePack(dxt3, "dxt3", number, "dxt3", false);
    ASSERT_EQ(dxt1->texture->format(), D3DFMT_DXT1);
    ASSERT_EQ(dxt3->texture->format(), D3DFMT_DXT3);
    const auto opaque = [](uint32_t x, uint32_t y) {
        std::array<uint8_t, 4> rgba = testPicture(x, y);
        rgba[3] = 255;
        return rgba;
    };
    // DXT1 is checked as opaque; the ramp gets a tolerance of 12, and DXT3 keeps 4 bits of alpha.
    expectPicture(*dxt1, opaque, 12, 8, true);
    expectPicture(*dxt3, testPicture, 12, 4, true);
}

TEST_F(L3DGlTextureTest, RawAndImageTexturesDrawTheirPictureExactly)
{
    // Recreated without ALLOW_DXT, so the device reports no compression and every case is compared
    // with a tolerance of 0.
    recreate(L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_MIPMAP);
    ASSERT_FALSE(hasCompressedTextures());
    const auto greenAsAlpha = [](uint32_t x, uint32_t y) {
        const uint8_t a = testPicture(x, y)[3];
        return std::array<uint8_t, 4>{0, a, 0, 255};
    };
    const auto opaque = [](uint32_t x, uint32_t y) {
        std::array<uint8_t, 4> rgba = testPicture(x, y);
        rgba[3] = 255;
        return rgba;
    };
    put("raw.dgt", dgtOf(kTextureTargetSize, true, testPicture));
    put("plain.png", pngOf(kTextureTargetSize, kTextureTargetSize, false, testPicture));
    put("masked.png", pngOf(kTextureTargetSize, kTextureTargetSize, false, testPicture));
    // masked.png itself has no alpha, yet the "masked" case expects the picture's alpha, which
    // masked_a.png supplies through its green channel.
    put("masked_a.png", pngOf(kTextureTargetSize, kTextureTargetSize, false, greenAsAlpha));
    const struct {
        const char* file;
        PixelRule rule;
    } cases[] = {{"raw", testPicture}, {"plain", opaque}, {"masked", testPicture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dbtl::rcptr<L3DTexture> texture;
        device.CreateTexturePack(texture, c.file, number, c.file, false);
        expectPicture(*texture, c.rule, 0, 8, false);
    }
}

TEST_F(L3DGlTextureTest, AMinifiedDrawShowsLevelOneAsTheMipmapTransferMadeIt)
{
    dbtl::DImage picture;
    paint(picture, kTextureTargetSize, kTextureTargetSize, testPicture);
    dbtl::rcptr<L3DTexture> texture;
    // The final true asks for mipmaps, so there must be more than one level.
    device._CreateTextureFromImage(texture, "", picture, false, true);
    ASSERT_GT(texture->levels, 1u);

    dbtl::DImage level0;
    dbtl::DImage level1;
    // Builds the expected level one: the picture is copied into the texture's kind at full size,
    // then halved by the mipmap blit.
    ASSERT_TRUE(level0.Create(kTextureTargetSize, kTextureTargetSize, texture->kind));
    DimgStretchBlit(level0, kTextureTargetSize, kTextureTargetSize, picture, kTextureTargetSize, kTextureTargetSize);
    ASSERT_TRUE(level1.Create(kTextureTargetSize / 2, kTextureTargetSize / 2, texture->kind));
    DimgMipmapBlit(level1, kTextureTargetSize / 2, kTextureTargetSize / 2, level0, kTextureTargetSize, kTextureTargetSize);

    // Drawn at 16 pixels, point sampling with the zero bias picks level one.
    const std::vector<uint32_t> drawn = draw(*texture, kTextureTargetSize / 2, false);
    for (uint32_t y = 0; y < kTextureTargetSize / 2; ++y) {
        for (uint32_t x = 0; x < kTextureTargetSize / 2; ++x) {
            // The colour texture holds B, G, R and one unused byte.
            const uint8_t* want = level1.GetPixelPtr(static_cast<int32_t>(x), static_cast<int32_t>(y));
            const uint32_t expected = uint32_t{want[2]} << 16 | uint32_t{want[1]} << 8 | want[0];
            EXPECT_EQ(drawn[y * kTextureTargetSize + x], expected) << x << "," << y;
        }
    }
    // Pixel (16, 0) lies outside the square, so it keeps the black clear.
    EXPECT_EQ(drawn[kTextureTargetSize / 2], 0u);
}

TEST_F(L3DGlTextureTest, AScreenShotAfterAClearIsABitmapOfThatColour)
{
    // The clear colour is 0x2080C0, so red 0x20, green 0x80 and blue 0xC0.
    ASSERT_EQ(device.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2080C0, 1.0f, 0), D3D_OK);
    dbtl::DData stream;
    dbtl::rcptr<FakeOverride> file;
    file.Create();
    // Backs the stream with an in-memory file so the written bytes can be inspected.
    stream.OpenOverride("shot.bmp", file);
    ASSERT_TRUE(device.SaveScreenShot(stream));
    EXPECT_EQ(file->bytes.substr(0, 2), "BM");
    stream.Seek(0, dbtl::DData::kBegin);
    dbtl::DImage shot;
    ASSERT_EQ(DimgLoad(stream, shot), DimgRead::Done);
    ASSERT_EQ(shot.GetWidth(), kTextureTargetSize);
    ASSERT_EQ(shot.GetHeight(), kTextureTargetSize);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {17, 9}}) {
        const uint8_t* rgb = shot.GetPixelPtr(x, y);
        // The loaded bitmap holds R, G, B in that order, unlike the colour texture at level one.
        EXPECT_EQ((std::array<int, 3>{rgb[0], rgb[1], rgb[2]}), (std::array<int, 3>{0x20, 0x80, 0xC0}));
    }
    // The capture let go of the back buffer: the device can still be reset.
    screen->setClientSize(16, 16);
    EXPECT_TRUE(device.Reset(true));
}

}  // namespace
