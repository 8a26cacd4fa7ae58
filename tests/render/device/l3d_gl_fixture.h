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
#include "tests/platform/d3d/d3d9_read_back.h"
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
// square window of the size given; skipped where that cannot run. Fixtures
// that add to it call SetUp first and stop when it skipped.
class L3DGlDeviceFixture : public ::testing::Test {
protected:
    L3DGlDeviceFixture(uint32_t size, uint32_t flags) : targetSize(size), createFlags(flags) {}

    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        lErrSetMode(L3D_ERRMODE_SHOW);
        d3d9::HeadlessScreenSettings settings;
        settings.clientWidth = targetSize;
        settings.clientHeight = targetSize;
        screen = std::make_shared<d3d9::HeadlessScreen>(settings);
        win::setClientSizeProvider(screen);
        IDirect3D9* d3d = d3d9::createGlDirect3D(screen);
        ASSERT_NE(d3d, nullptr);
        l3dInit(d3d);
        d3d->Release();
        device.Create(testWindow(), 0, 0, 0, 0, createFlags);
    }

    void TearDown() override
    {
        if (!screen) return;
        device.Release();
        l3dTerm();
        win::setClientSizeProvider(nullptr);
    }

    bool skippedOrFailed() const { return IsSkipped() || HasFatalFailure(); }

    // Makes the device again with other creation flags.
    void recreate(uint32_t flags)
    {
        device.Release();
        device.Create(testWindow(), 0, 0, 0, 0, flags);
    }

    // The back buffer, row by row, each pixel as 0xRRGGBB.
    std::vector<uint32_t> frame()
    {
        std::vector<uint32_t> pixels = d3d9test::readBack(device.device).pixels;
        for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
        return pixels;
    }

    uint32_t pixel(uint32_t x, uint32_t y) { return frame()[size_t(y) * targetSize + x]; }

    // The colour of the pixel holding the clip-space point (x, y), 0xRRGGBB.
    uint32_t pixelAtClip(float x, float y) { return d3d9test::readBack(device.device).rgbAtClip(x, y); }

    const uint32_t targetSize;
    const uint32_t createFlags;
    ErrorCapture capture;
    std::shared_ptr<d3d9::HeadlessScreen> screen;
    L3DDevice device;
};

class L3DGlTest : public L3DGlDeviceFixture {
public:
    static constexpr uint32_t kGlTargetSize = 32;
    static constexpr uint32_t kAllFlags = L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_DXT | L3D_CREATE_ALLOW_MIPMAP;

protected:
    L3DGlTest() : L3DGlDeviceFixture(kGlTargetSize, kAllFlags) {}
};
