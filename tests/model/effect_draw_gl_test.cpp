// Effects drawn through the queue on headless OpenGL with the built shader
// container, probed for the blend kinds, the alpha test and where a quad
// lands on screen.
#include "render/device/l3dtexture.h"
#include "tests/model/effect_scene.h"
#include "tests/render/renderer/l3d_renderer_gl_fixture.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t kSize = 32;
constexpr std::uint32_t kGrey = 0x808080;

class EffectDrawGlTest : public L3DGlRendererFixture {
protected:
    EffectDrawGlTest() : L3DGlRendererFixture(kSize) {}

    void SetUp() override
    {
        L3DGlRendererFixture::SetUp();
        if (skippedOrFailed()) return;
        // Looking along +z; x and y as they are, depth z / 10.
        const LMat projection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 1}}};
        renderer->SetViewProj(effectIdentity(), projection);
        manager.Create(*renderer);
        // Texture 0 white; texture 1 red, its left half transparent.
        makeTexture(textures[0], [](std::uint32_t) { return 0xFFFFFFFFu; });
        makeTexture(textures[1], [](std::uint32_t x) { return x < 2 ? 0x00FF0000u : 0xFFFF0000u; });
        scene.setTextures({textures[0], textures[1]});
    }

    void TearDown() override
    {
        if (!screen) return;
        scene.forget();
        manager._Release();
        for (auto& texture : textures) texture.Release();
        L3DGlRendererFixture::TearDown();
    }

    template <class Texel>
    void makeTexture(dbtl::rcptr<L3DTexture>& texture, Texel texel)
    {
        ASSERT_EQ(device.alphaTextureFormat, D3DFMT_A8R8G8B8);
        device.CreateTexture(texture, "", 4, 4, true, false);
        std::uint32_t pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(texture->Lock(4, 4, pitch));
        for (std::uint32_t y = 0; y < 4; ++y) {
            for (std::uint32_t x = 0; x < 4; ++x) {
                const std::uint32_t value = texel(x);
                std::memcpy(bits + y * pitch + x * 4, &value, 4);
            }
        }
        texture->texture->UnlockRect(0);
    }

    // Clears to grey and draws the playing effects through the queue.
    void drawFrame()
    {
        scene.install();
        IDirect3DDevice9* d3d = device.device;
        ASSERT_EQ(d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | kGrey, 1.0f, 0), D3D_OK);
        ASSERT_EQ(d3d->BeginScene(), D3D_OK);
        manager.Draw();
        renderer->DrawZSD();
        ASSERT_EQ(d3d->EndScene(), D3D_OK);
    }

    // The pixel at (x, y) of the screen's -1..1 square, 0xRRGGBB.
    std::uint32_t pixelAt(float x, float y) { return pixelAtClip(x, y); }

    static bool near(std::uint32_t actual, std::uint32_t expected)
    {
        for (int shift : {0, 8, 16}) {
            const int a = int(actual >> shift & 0xFF);
            const int e = int(expected >> shift & 0xFF);
            if (a - e > 2 || e - a > 2) return false;
        }
        return true;
    }

    L3DEffectManager manager;
    EffectScene scene{manager};
    dbtl::rcptr<L3DTexture> textures[2];
};

#define EXPECT_PIXEL(x, y, expected)                                                                                  \
    do {                                                                                                               \
        const std::uint32_t actual_ = pixelAt((x), (y));                                                              \
        EXPECT_TRUE(near(actual_, (expected))) << std::hex << actual_ << " at " << (x) << ", " << (y);               \
    } while (0)

TEST_F(EffectDrawGlTest, AdditiveKindBrightensTheGreyClear)
{
    scene.image(0).blend = 1;
    L3D_EFFECT_WORKROOT& root = scene.addRoot();
    L3D_EFFECT_WORKPART& part = scene.addPart(root, 0, -1, effectTranslation(0, 0, 5));
    for (float& c : part.drawColor) c = 0.25f;
    part.drawColor[3] = 1;
    drawFrame();
    EXPECT_PIXEL(0.0f, 0.0f, 0xC0C0C0u);
    EXPECT_PIXEL(0.8f, 0.8f, kGrey);
}

TEST_F(EffectDrawGlTest, AlphaTestDropsTransparentTexelsAndAQuadLandsByItsPivot)
{
    // Kind 0 over the half-transparent texture, pivot (0, 0): the quad's
    // top-left corner on the centre, reaching right and down.
    scene.image(0).texture = 1;
    scene.image(0).pivotX = 0;
    scene.image(0).pivotY = 0;
    L3D_EFFECT_WORKROOT& root = scene.addRoot();
    scene.addPart(root, 0, -1, effectTranslation(0, 0, 5));
    drawFrame();
    EXPECT_PIXEL(0.25f, -0.5f, kGrey);     // transparent texels
    EXPECT_PIXEL(0.75f, -0.5f, 0xFF0000u);  // opaque red texels
    EXPECT_PIXEL(0.75f, 0.5f, kGrey);
    EXPECT_PIXEL(-0.5f, -0.5f, kGrey);
    EXPECT_PIXEL(-0.5f, 0.5f, kGrey);
}

}  // namespace
