/*
 * Creates the video device on the OpenGL-backed Direct3D, running headless through EGL on a 32 x
 * 32 client area. It checks that creation completes and that the built-in shader pair draws a
 * triangle in its vertex colour, read back from the back buffer. The fixture skips each test when
 * headless OpenGL is missing, and its report sink counts reports at warning level or more severe.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/kov/kovreport.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "platform/video/video.h"
#include "platform/video/video_registry.h"
#include "platform/win/client_rect.h"
#include "platform/win/msw_dll.h"
#include "tests/platform/d3d/fake_device_fixture.h"

namespace {

// The video device on the OpenGL back end, headless through EGL's
// surfaceless platform, on a 32 x 32 window.
class VideoGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty reason means headless OpenGL is available. GTEST_SKIP leaves SetUp early, and
        // TearDown still runs, which is why it checks IsSkipped before releasing.
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty())
            GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        kovReportSetSink([](int32_t level, const char16_t*) {
            // A report counts as a failure when its level is warning or lower.
            if (level <= KOV_REPORT_WARNING)
                ++failures();
        });
        // The counter is a static, so it is reset for every test.
        failures() = 0;
        d3d9::HeadlessScreenSettings settings;
        settings.clientWidth = kSize;
        settings.clientHeight = kSize;
        screen = std::make_shared<d3d9::HeadlessScreen>(settings);
        win::setClientSizeProvider(screen);
        kovMswD3D9 = d3d9::createGlDirect3D(screen);
        ASSERT_NE(kovMswD3D9, nullptr);
        _kovMswVideoTextureInit();
        _kovMswVideoWipeInit();
        _kovMswVideoBufcacheInit();
        _kovMswVideoShaderInit();
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;
        kovMswVideoDestroy(video);
        _kovMswVideoTerm();
        EXPECT_EQ(kovMswD3D9->Release(), 0u);
        kovMswD3D9 = nullptr;
        win::setClientSizeProvider(nullptr);
        kovReportSetSink(nullptr);
    }

    static int& failures()
    {
        static int count = 0;
        return count;
    }

    // A managed vertex buffer filled through a lock; the caller receives its one reference.
    IDirect3DVertexBuffer9* buffer(const void* data, uint32_t bytes)
    {
        IDirect3DVertexBuffer9* made = nullptr;
        EXPECT_EQ(video->device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
        void* bits = nullptr;
        EXPECT_EQ(made->Lock(0, bytes, &bits, 0), D3D_OK);
        std::memcpy(bits, data, bytes);
        EXPECT_EQ(made->Unlock(), D3D_OK);
        return made;
    }

    // Binds a buffer to the streams and lets the device hold it.
    void bind(IDirect3DVertexBuffer9* made, std::initializer_list<uint32_t> streams, uint32_t stride)
    {
        for (uint32_t stream : streams)
            ASSERT_EQ(video->device->SetStreamSource(stream, made, 0, stride), D3D_OK);
        // Each SetStreamSource gives the device its own reference, so dropping the caller's
        // reference here leaves the buffer alive only while it stays bound.
        made->Release();
    }

    uint32_t backBufferPixel(uint32_t x, uint32_t y)
    {
        IDirect3DDevice9* device = video->device;
        IDirect3DSurface9* copy = nullptr;
        // A system-memory copy in the back buffer's format, because GetRenderTargetData copies
        // into a surface of that kind.
        EXPECT_EQ(device->CreateOffscreenPlainSurface(kSize, kSize, video->present.BackBufferFormat,
                      D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(video->backBuffer, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t pixel = 0;
        // Reads 4 bytes at row y times the pitch plus x times 4, which assumes 4-byte pixels; for
        // (16, 16) that is 16 * Pitch + 64.
        std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + size_t(x) * 4, 4);
        copy->UnlockRect();
        copy->Release();
        // Only red, green and blue are compared.
        return pixel & 0x00FFFFFF;
    }

    static constexpr uint32_t kSize = 32;
    std::shared_ptr<d3d9::HeadlessScreen> screen;
    KOVRA_MSW_VIDEO* video = nullptr;
};

TEST_F(VideoGl, TheDeviceIsMadeCompletely)
{
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(failures(), 0);
    EXPECT_EQ(video->present.BackBufferWidth, kSize);
    EXPECT_EQ(video->present.BackBufferHeight, kSize);
    for (IDirect3DVertexDeclaration9* declaration : video->declarations)
        EXPECT_NE(declaration, nullptr);
    EXPECT_NE(video->shaders.vertexShader, nullptr);
    EXPECT_NE(video->shaders.pixelShader, nullptr);
    EXPECT_NE(video->shaders.vertexConstants, nullptr);
    EXPECT_NE(video->shaders.pixelConstants, nullptr);
}

TEST_F(VideoGl, ATriangleOfTheBuiltInPairShowsItsVertexColour)
{
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    IDirect3DDevice9* device = video->device;

    // Positions in clip space, counter-clockwise on screen in the order 0 1 2
    // (which the cache's clockwise culling keeps), clockwise in 0 2 1; normals
    // unused.
    const float positions[3][6] = {{-0.75f, -0.75f, 0.5f, 0, 0, 1}, {0.75f, -0.75f, 0.5f, 0, 0, 1},
        {0.0f, 0.75f, 0.5f, 0, 0, 1}};
    // 0xFF20C040 reads back as 0x20C040 after the mask.
    const uint32_t colours[3] = {0xFF20C040, 0xFF20C040, 0xFF20C040};
    const float coordinates[3][2] = {};
    // The 24-byte stride (six floats) matches the declaration's position at offset 0 and normal at
    // offset 12 in streams 0 and 1. Colours go to streams 3 and 4, and texture coordinates to
    // streams 5 to 8.
    bind(buffer(positions, sizeof positions), {0, 1}, 24);
    bind(buffer(colours, sizeof colours), {3, 4}, 4);
    bind(buffer(coordinates, sizeof coordinates), {5, 6, 7, 8}, 8);
    IDirect3DIndexBuffer9* indices = nullptr;
    // 12 bytes hold six 16-bit indices, for the culled order 0 2 1 followed by the kept order 0 1
    // 2.
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    void* bits = nullptr;
    ASSERT_EQ(indices->Lock(0, 12, &bits, 0), D3D_OK);
    const uint16_t order[6] = {0, 2, 1, 0, 1, 2};
    std::memcpy(bits, order, sizeof order);
    ASSERT_EQ(indices->Unlock(), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    indices->Release();

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Four registers of identity starting at constant 0, so the clip-space positions reach the
    // rasteriser as given.
    ASSERT_EQ(device->SetVertexShaderConstantF(0, identity, 4), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(video->declarations[0]), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(video->shaders.vertexShader), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(video->shaders.pixelShader), D3D_OK);
    // The clear colour masks to 0x000080.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Drawing from index 0 uses the culled order, so the centre keeps the clear colour.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(backBufferPixel(16, 16), 0x000080u);

    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Drawing from index 3 uses the kept order. Clip y from −0.75 to 0.75 spans roughly rows 4 to
    // 28, so the centre takes the vertex colour while (1, 1) and (16, 30) stay clear.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 3, 1), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(backBufferPixel(16, 16), 0x20C040u);
    EXPECT_EQ(backBufferPixel(1, 1), 0x000080u);
    EXPECT_EQ(backBufferPixel(16, 30), 0x000080u);

    // The cache's send unbinds what the draw bound, so the device can go.
    _kovMswVideoStateApplyAll(video);
}

} // namespace
