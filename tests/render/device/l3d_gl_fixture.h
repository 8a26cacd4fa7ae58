#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "platform/win/client_rect.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3ddevice.h"
#include "tests/render/device/l3d_test_support.h"

// The renderer's vertex, flexible vertex format 0x815E.
struct RendererVertex {
    float x, y, z;
    float weights[4];
    uint8_t bones[4];
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(RendererVertex) == 56);

// The engine's device on headless OpenGL (EGL surfaceless), drawing into a
// window of kGlTargetSize x kGlTargetSize; skipped where that cannot run.
class L3DGlTest : public ::testing::Test {
public:
    static constexpr uint32_t kGlTargetSize = 32;
    static constexpr uint32_t kAllFlags = L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_DXT | L3D_CREATE_ALLOW_MIPMAP;

protected:
    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        lErrSetMode(L3D_ERRMODE_SHOW);
        d3d9::HeadlessScreenSettings settings;
        settings.clientWidth = kGlTargetSize;
        settings.clientHeight = kGlTargetSize;
        screen = std::make_shared<d3d9::HeadlessScreen>(settings);
        win::setClientSizeProvider(screen);
        IDirect3D9* d3d = d3d9::createGlDirect3D(screen);
        ASSERT_NE(d3d, nullptr);
        l3dInit(d3d);
        d3d->Release();
        device.Create(testWindow(), 0, 0, 0, 0, kAllFlags);
    }

    void TearDown() override
    {
        device.Release();
        l3dTerm();
        win::setClientSizeProvider(nullptr);
    }

    // Makes the device again with other creation flags.
    void recreate(uint32_t flags)
    {
        device.Release();
        device.Create(testWindow(), 0, 0, 0, 0, flags);
    }

    // The back buffer, row by row, each pixel as 0xRRGGBB.
    std::vector<uint32_t> frame()
    {
        IDirect3DDevice9* d3d = device.device;
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        std::vector<uint32_t> pixels;
        EXPECT_EQ(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        EXPECT_EQ(d3d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
                  D3D_OK);
        EXPECT_EQ(d3d->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (uint32_t y = 0; y < desc.Height; ++y) {
            for (uint32_t x = 0; x < desc.Width; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, 4);
                pixels.push_back(value & 0xFFFFFF);
            }
        }
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return pixels;
    }

    uint32_t pixel(uint32_t x, uint32_t y) { return frame()[size_t(y) * kGlTargetSize + x]; }

    ErrorCapture capture;
    std::shared_ptr<d3d9::HeadlessScreen> screen;
    L3DDevice device;
};
