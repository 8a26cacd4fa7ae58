#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/d3d/d3d9.h"
#include "platform/d3d/fake/fake_system.h"

// A window handle for tests: any non-null value; the fake never follows it.
inline HWND testWindow()
{
    static int window;
    return reinterpret_cast<HWND>(&window);
}

inline D3DPRESENT_PARAMETERS windowedParameters(uint32_t width, uint32_t height, bool depth = true)
{
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = depth ? 1 : 0;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
}

inline D3DPRESENT_PARAMETERS fullScreenParameters(uint32_t width, uint32_t height)
{
    D3DPRESENT_PARAMETERS params = windowedParameters(width, height);
    params.Windowed = 0;
    params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    return params;
}

// A fake system with one typical adapter, its IDirect3D9 and, once
// createDevice has run, a windowed 64 x 48 device with a depth buffer.
// Tear-down releases both and checks that nothing was left alive.
class FakeDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system->adapters.push_back(d3d9::FakeAdapter::typical());
        d3d = d3d9::createFakeDirect3D(system);
        ASSERT_NE(d3d, nullptr);
    }

    void TearDown() override
    {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        EXPECT_EQ(d3d->Release(), 0u);
        EXPECT_EQ(system->liveObjects(), 0);
        EXPECT_EQ(system->liveDevices, 0);
    }

    HRESULT createDevice(uint32_t behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                         D3DPRESENT_PARAMETERS params = windowedParameters(64, 48))
    {
        return d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), behavior, &params, &device);
    }

    // A managed texture that the test must release.
    IDirect3DTexture9* makeTexture(uint32_t width = 8, uint32_t height = 8, D3DFORMAT format = D3DFMT_A8R8G8B8,
                                   D3DPOOL pool = D3DPOOL_MANAGED, uint32_t levels = 1, uint32_t usage = 0)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, levels, usage, format, pool, &texture, nullptr), D3D_OK);
        return texture;
    }

    std::shared_ptr<d3d9::FakeSystem> system = std::make_shared<d3d9::FakeSystem>();
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};
