// Effects drawn through the queue on headless OpenGL with the built shader
// container, probed for the blend kinds, the alpha test and where a quad
// lands on screen.
#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "platform/win/client_rect.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3ddevice.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_renderer.h"
#include "tests/model/effect_scene.h"
#include "tests/render/device/l3d_test_support.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t kSize = 32;
constexpr std::uint32_t kGrey = 0x808080;

class EffectDrawGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        lErrSetMode(L3D_ERRMODE_SHOW);
        d3d9::HeadlessScreenSettings settings;
        settings.clientWidth = kSize;
        settings.clientHeight = kSize;
        screen = std::make_shared<d3d9::HeadlessScreen>(settings);
        win::setClientSizeProvider(screen);
        IDirect3D9* d3d = d3d9::createGlDirect3D(screen);
        ASSERT_NE(d3d, nullptr);
        l3dInit(d3d);
        d3d->Release();
        device.Create(testWindow(), 0, 0, 0, 0, L3D_CREATE_PREFER_WINDOW);
        dbtl::DData csa;
        openMemory(csa, "sys/renderer.csa", builtRendererCsa());
        renderer = std::make_unique<L3DRenderer>();
        renderer->Create(dbtl::rcptr<L3DDevice>::Unowned(&device), {}, csa);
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
        renderer.reset();
        device.Release();
        l3dTerm();
        win::setClientSizeProvider(nullptr);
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
    std::uint32_t pixelAt(float x, float y)
    {
        const auto column = static_cast<std::uint32_t>((x + 1.0f) * 0.5f * kSize);
        const auto row = static_cast<std::uint32_t>((1.0f - y) * 0.5f * kSize);
        IDirect3DDevice9* d3d = device.device;
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        EXPECT_EQ(d3d->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        EXPECT_EQ(d3d->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::uint32_t value = 0;
        std::memcpy(&value, static_cast<const std::uint8_t*>(locked.pBits) + std::size_t(row) * locked.Pitch + column * 4,
                    4);
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return value & 0xFFFFFF;
    }

    static bool near(std::uint32_t actual, std::uint32_t expected)
    {
        for (int shift : {0, 8, 16}) {
            const int a = int(actual >> shift & 0xFF);
            const int e = int(expected >> shift & 0xFF);
            if (a - e > 2 || e - a > 2) return false;
        }
        return true;
    }

    ErrorCapture capture;
    std::shared_ptr<d3d9::HeadlessScreen> screen;
    L3DDevice device;
    std::unique_ptr<L3DRenderer> renderer;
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
