#pragma once

#include "platform/d3d/d3d9.h"

#include <cstdint>

class L3DDevice;

// The engine's texture record, owned and listed as buffers are. When it gives
// up its Direct3D texture the device's state cache stops wanting it.
class L3DTexture {
public:
    L3DTexture() = default;
    L3DTexture(const L3DTexture&) = delete;
    L3DTexture& operator=(const L3DTexture&) = delete;
    ~L3DTexture();

    // Releases the Direct3D texture and forgets the device.
    void _Detach();

    L3DDevice* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    // At most 263 characters; may be empty.
    char name[264] = {};
    // The image pixel kind of the format; for DXT textures 0 for DXT3 and 1
    // for DXT1.
    std::uint32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t alpha = 0;
    std::uint32_t levels = 0;
    // 0 managed, 1 managed DXT1/DXT3, 2 one level in the default pool.
    std::uint32_t type = 0;
};
