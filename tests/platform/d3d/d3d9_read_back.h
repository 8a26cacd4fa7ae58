#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/d3d/d3d9.h"

namespace d3d9test {

// A render target's pixels as the device holds them (A8R8G8B8 or X8R8G8B8
// words), row by row.
struct ReadBack {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
    // The colour alone, 0xRRGGBB.
    uint32_t rgb(uint32_t x, uint32_t y) const { return at(x, y) & 0xFFFFFF; }
    // The colour of the pixel holding the clip-space point (x, y).
    uint32_t rgbAtClip(float x, float y) const
    {
        const auto column = static_cast<uint32_t>((x + 1.0f) * 0.5f * float(width));
        const auto row = static_cast<uint32_t>((1.0f - y) * 0.5f * float(height));
        return rgb(column, row);
    }
};

// Reads a render target (the back buffer by default) through a
// system-memory copy, as the game's screenshots do.
inline ReadBack readBack(IDirect3DDevice9* device, IDirect3DSurface9* target = nullptr)
{
    ReadBack frame;
    IDirect3DSurface9* source = target;
    if (!source && device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &source) != D3D_OK) {
        ADD_FAILURE() << "no back buffer to read";
        return frame;
    }
    D3DSURFACE_DESC desc{};
    source->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(source, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.pixels.resize(size_t(desc.Width) * desc.Height);
    for (uint32_t y = 0; y < desc.Height; ++y) {
        std::memcpy(&frame.pixels[size_t(y) * desc.Width],
                    static_cast<const uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch),
                    size_t(desc.Width) * 4);
    }
    copy->UnlockRect();
    copy->Release();
    if (!target) source->Release();
    return frame;
}

} // namespace d3d9test
