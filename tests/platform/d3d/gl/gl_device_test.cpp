/*
 * Exercises the Direct3D 9 device that runs on OpenGL, through the fixture's d3d object and
 * device: adapter caps and format queries, clears read back pixel by pixel, the rules of Reset for
 * default-pool textures and lost full-screen devices, render-target textures, refused shaders and
 * their log reports, and when vertex shaders reach the driver. Each test makes its device with
 * createDevice, createDrawingDevice or CreateDevice, drives it through Direct3D calls, then checks
 * the results with readBack and at. Driver shader objects are counted directly with glIsShader, so
 * that test compares counts taken before and after each step.
 */
#include <epoxy/gl.h>

#include "tests/platform/d3d/gl/gl_device_fixture.h"

namespace {

TEST_F(GlDeviceTest, AdapterAnswersFromOpenGL)
{
    // A single adapter is reported, so index 0 is used for every query below.
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // HAL caps promise vertex shader model 2.0 with 256 float constants, four texture stages and
    // textures of at least 2048 texels across.
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
    EXPECT_EQ(caps.MaxVertexShaderConst, 256u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 4u);
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP);
    // Only the HAL device type exists; asking for the reference type fails with
    // D3DERR_NOTAVAILABLE.
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);

    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 3u);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 1), D3D_OK);
    // The last argument of CheckDeviceType says windowed: R5G6B5, unlike the X8R8G8B8 desktop, is
    // refused in a window and accepted full screen.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0), D3D_OK);

    // Every listed texture format, the three DXT compressed ones included, must be usable as a
    // plain texture on an X8R8G8B8 display; the format's name is printed on failure.
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5,
                             D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_DXT1, D3DFMT_DXT3,
                             D3DFMT_DXT5}) {
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format), D3D_OK)
            << d3d9::formatName(format);
    }
    // DXT1 can be sampled but not rendered into, so asking for it with render-target usage fails.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
              D3D_OK);
    // A 16-bit depth buffer is accepted alongside an X8R8G8B8 render target.
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16), D3D_OK);
}

TEST_F(GlDeviceTest, ClearsGiveExactColours)
{
    ASSERT_EQ(createDevice(windowedParameters(kSize, kSize)), D3D_OK);
    struct Case {
        D3DFORMAT format;
        D3DCOLOR colour;
        uint32_t expected;
    };
    // Formats without alpha read back opaque.
    const Case cases[] = {{D3DFMT_A8R8G8B8, 0x80FF4010, 0x80FF4010}, {D3DFMT_A8R8G8B8, 0x00000000, 0x00000000},
                          {D3DFMT_A8R8G8B8, 0xFF0102FE, 0xFF0102FE}, {D3DFMT_X8R8G8B8, 0x00123456, 0xFF123456},
                          {D3DFMT_X8R8G8B8, 0xFFFFFFFF, 0xFFFFFFFF}};
    // One device serves every case: Reset swaps in a back buffer of the case's format before each
    // clear.
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS params = windowedParameters(kSize, kSize);
        params.BackBufferFormat = c.format;
        ASSERT_EQ(device->Reset(&params), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, c.colour, 1.0f, 0), D3D_OK);
        const std::vector<uint32_t> pixels = readBack();
        EXPECT_EQ(at(pixels, 0, 0), c.expected) << d3d9::formatName(c.format);
        // Both opposite corners are read, so a clear that missed an edge row or column fails.
        EXPECT_EQ(at(pixels, kSize - 1, kSize - 1), c.expected) << d3d9::formatName(c.format);
    }
}

TEST_F(GlDeviceTest, ClearsStayInsideTheViewport)
{
    ASSERT_EQ(createDevice(windowedParameters(kSize, kSize)), D3D_OK);
    // Black first over the whole target, so pixels outside both later clears can be told apart.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    const D3DVIEWPORT9 rightHalf{kSize / 2, 0, kSize / 2, kSize, 0.0f, 1.0f};
    // A Clear with no rectangles fills only the viewport, here columns kSize / 2 to kSize - 1.
    ASSERT_EQ(device->SetViewport(&rightHalf), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    // A rectangle reaching over the viewport's left edge is cut to it.
    const D3DRECT rect{0, 4, kSize / 2 + 4, 8};
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);

    const std::vector<uint32_t> pixels = readBack();
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // Left half black, right half green, and red only where the rectangle meets the
            // viewport: x from kSize / 2 to kSize / 2 + 3 and y from 4 to 7.
            uint32_t expected = x < kSize / 2 ? 0xFF000000 : 0xFF00FF00;
            if (x >= kSize / 2 && x < kSize / 2 + 4 && y >= 4 && y < 8) expected = 0xFFFF0000;
            // ASSERT stops at the first wrong pixel, which keeps one failure from flooding the
            // output.
            ASSERT_EQ(at(pixels, x, y), expected) << x << ", " << y;
        }
    }
}

TEST_F(GlDeviceTest, ResetIsRefusedWhileADefaultPoolTextureLives)
{
    ASSERT_EQ(createDevice(windowedParameters(kSize, kSize)), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    // A non-default state set before Reset, to show that Reset puts states back to their defaults.
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);

    D3DPRESENT_PARAMETERS params = windowedParameters(48, 16);
    // Reset is refused with D3DERR_INVALIDCALL while the default-pool texture still holds a
    // reference; once it is released the same parameters succeed.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    texture->Release();
    ASSERT_EQ(device->Reset(&params), D3D_OK);

    // The new back buffer has the new size and the states their defaults.
    EXPECT_EQ(device->state().renderStates[D3DRS_CULLMODE], uint32_t{D3DCULL_CCW});
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = readBack();
    // 48 x 16 = 768 pixels shows the back buffer took the new size; (47, 15) is its last pixel.
    ASSERT_EQ(pixels.size(), 48u * 16u);
    EXPECT_EQ(at(pixels, 47, 15), 0xFF204060u);
}

TEST_F(GlDeviceTest, WindowedDevicesTakeTheClientSizeAndTheDesktopFormat)
{
    screen->setClientSize(40, 24);
    // Width and height 0 with D3DFMT_UNKNOWN let a windowed device take the window's client size
    // and the desktop format, and CreateDevice writes the values it chose back into params.
    D3DPRESENT_PARAMETERS params = windowedParameters(0, 0);
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                &device),
              D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 40u);
    EXPECT_EQ(params.BackBufferHeight, 24u);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlDeviceTest, AFullScreenDeviceIsLostUntilItHasTheScreenAndIsReset)
{
    // params is reused for the first creation and for each Reset below.
    D3DPRESENT_PARAMETERS params = fullScreenParameters(640, 480);
    EXPECT_EQ(createDevice(fullScreenParameters(720, 400)), D3DERR_INVALIDCALL);  // no such mode
    ASSERT_EQ(createDevice(params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // Losing the screen makes the device lost: TestCooperativeLevel, Present and Reset all answer
    // D3DERR_DEVICELOST.
    screen->setOwnsScreen(false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);

    screen->setOwnsScreen(true);
    // Back on the screen the device awaits a Reset: Present still fails until Reset with the same
    // parameters succeeds.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // A back buffer with alpha takes the mode of its format without.
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    EXPECT_EQ(device->Reset(&params), D3D_OK);
}

TEST_F(GlDeviceTest, RenderTargetTexturesAreDrawnIntoAndReadBack)
{
    createDrawingDevice();
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    // Back buffer and depth surface are fetched to restore them later; each Get added a reference,
    // released once they are bound again.
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);

    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    // Constants for an 8 x 4 target, so the quad from (0, 0) to (4, 4) covers the left half and
    // the right half keeps the blue clear; (7, 3) is the bottom-right texel.
    setScreenConstants(8, 4, 1.0f);
    drawQuad(0, 0, 4, 4, 0xFFFFFF00);
    const std::vector<uint32_t> texels = readBack(level);
    EXPECT_EQ(at(texels, 0, 0), 0xFFFFFF00u);
    EXPECT_EQ(at(texels, 7, 3), 0xFF0000FFu);

    // Sampled afterwards, its top-left texel is the first one drawn.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    backBuffer->Release();
    depth->Release();
    level->Release();
    setScreenConstants(kSize, kSize, 1.0f);
    // With white diffuse and the default stage set-up, each back-buffer pixel of the 8 x 4 quad
    // shows its texel: yellow at column 0, blue at column 7.
    bindTexture(target);
    clear(0xFF000000);
    drawQuad(0, 0, 8, 4, 0xFFFFFFFF);
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_EQ(at(pixels, 0, 0), 0xFFFFFF00u);
    EXPECT_EQ(at(pixels, 7, 0), 0xFF0000FFu);
}

// Each refusal is noted in the log with the driver's reasons, as lines of
// the log (CR LF between them, none at the end).
TEST_F(GlDeviceTest, BadShadersAreRefusedAndLogged)
{
    ASSERT_EQ(createDevice(windowedParameters(kSize, kSize)), D3D_OK);
    // The capture gathers log reports while it lives, so only the two refusals below are counted.
    const GlReportCapture capture;
    // The body reads names that are never declared, so the driver's compile fails and
    // makeVertexShader gives back null.
    EXPECT_EQ(makeVertexShader("void main() { oPos = undefinedName; oD0 = otherUndefinedName; }"), nullptr);
    const std::vector<uint32_t> pixel = d3d9::makeGlslShader(D3DPS_VERSION(2, 0), "void main() { oC0 = vPosition; }");
    IDirect3DPixelShader9* shader = nullptr;
    // The length passed is pixel.size() * 4, the token count in bytes; the refused call must leave
    // shader null.
    EXPECT_EQ(device->CreatePixelShader(pixel.data(), &shader, pixel.size() * 4), D3DERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);

    const char* const starts[] = {"Message: [GlDeviceDriver::createVertexShader] vertex shader ",
                                  "Message: [GlDeviceDriver::createPixelShader] pixel shader "};
    ASSERT_EQ(capture.reports().size(), std::size(starts));
    for (size_t i = 0; i < std::size(starts); ++i) {
        SCOPED_TRACE(starts[i]);
        const auto& [level, text] = capture.reports()[i];
        EXPECT_EQ(level, KOV_REPORT_MESSAGE);
        // rfind starting at position 0 can only match at the start, so this tests the prefix.
        EXPECT_EQ(text.rfind(starts[i], 0), 0u) << text;
        const size_t reasons = text.find(" refused: ");
        ASSERT_NE(reasons, std::string::npos) << text;
        // " refused: " is ten characters long, so a size above reasons + 10 means at least one
        // character of the reasons follows it.
        EXPECT_GT(text.size(), reasons + 10) << "the driver's reasons follow";
        EXPECT_NE(text.back(), '\n');
        // Every line feed must be preceded by a carriage return.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            EXPECT_EQ(text[at - 1], '\r') << text;
        }
    }
}

// The shader objects the driver holds now, found by their names.
int liveGlShaderObjects()
{
    // Probes every name from 1 to 4096 with glIsShader; shaders named above 4096 go uncounted, so
    // only differences between calls carry meaning.
    int live = 0;
    for (GLuint name = 1; name <= 4096; ++name) live += glIsShader(name) == GL_TRUE;
    return live;
}

// A compiled shader holds the driver's tree of it: a created vertex shader
// keeps none until a draw needs a program of it, and then draws as it would
// have.
TEST_F(GlDeviceTest, VertexShadersAreCompiledForTheirFirstDraw)
{
    createDrawingDevice();
    // Kept, with its compiled shader, while the second one is bound.
    screenShader->AddRef();
    clear(0xFF000000);
    drawQuad(0, 0, 4, 4, 0xFFFF0000);
    // Taken after the first draw, which needed a program of the screen shader.
    const int drawn = liveGlShaderObjects();

    // The screen shader with red and blue swapped.
    std::string swapped = kScreenShader;
    // 14 is the length of "oD0 = vDiffuse", so just that text is replaced.
    swapped.replace(swapped.find("oD0 = vDiffuse"), 14, "oD0 = vDiffuse.bgra");
    IDirect3DVertexShader9* second = makeVertexShader(swapped.c_str());
    ASSERT_NE(second, nullptr);
    // Creating the second shader leaves the driver's count unchanged.
    EXPECT_EQ(liveGlShaderObjects(), drawn);

    ASSERT_EQ(device->SetVertexShader(second), D3D_OK);
    drawQuad(4, 0, 8, 4, 0xFFFF0000);
    // Its first draw adds exactly one shader object to the driver.
    EXPECT_EQ(liveGlShaderObjects(), drawn + 1);
    second->Release();
    screenShader->Release();

    const std::vector<uint32_t> pixels = readBack();
    EXPECT_EQ(at(pixels, 1, 1), 0xFFFF0000u);
    // The second quad was drawn red but its shader swaps red and blue, so (5, 1) reads 0xFF0000FF;
    // the first quad at (1, 1) keeps red.
    EXPECT_EQ(at(pixels, 5, 1), 0xFF0000FFu);
}

}  // namespace
