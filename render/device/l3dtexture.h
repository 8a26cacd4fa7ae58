#pragma once

#include "base/dbtl/rcptr_watch.h"
#include "platform/d3d/d3d9.h"

#include <cstdint>

class L3DDevice;

// Texture types.
constexpr std::uint32_t L3D_TEXTURE_MANAGED = 0;
constexpr std::uint32_t L3D_TEXTURE_DXT = 1;
// One level in the back-buffer format in the default pool: lost with the
// device and made again after every reset.
constexpr std::uint32_t L3D_TEXTURE_DEFAULT = 2;

// Pixel kinds of DXT textures.
constexpr std::uint32_t L3D_TEXKIND_DXT3 = 0;
constexpr std::uint32_t L3D_TEXKIND_DXT1 = 1;

// The engine's texture record, owned and listed as buffers are. When it gives
// up its Direct3D texture the device's state cache stops wanting it.
class L3DTexture {
public:
    L3DTexture() = default;
    L3DTexture(const L3DTexture&) = delete;
    L3DTexture& operator=(const L3DTexture&) = delete;
    ~L3DTexture();

    // The bits of level 0 from (0, 0) to (width, height), locked; the caller
    // unlocks level 0 of `texture` itself. Only single-level textures of
    // type 0 can be locked; anything else, or a failed lock, is fatal.
    void* Lock(std::uint32_t lockWidth, std::uint32_t lockHeight, std::uint32_t& pitch);

    // Releases the Direct3D texture and forgets the device.
    void _Detach();
    // Releases the Direct3D texture and keeps the device.
    void _ReleaseTexture();
    // After a device reset: a default-pool texture is made again, which is
    // fatal when it cannot be; other types keep theirs.
    void _Reset();

    L3DDevice* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    // At most 263 characters; may be empty.
    char name[264] = {};
    // The image pixel kind of the format; for DXT textures L3D_TEXKIND_.
    std::uint32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t alpha = 0;
    std::uint32_t levels = 0;
    std::uint32_t type = L3D_TEXTURE_MANAGED;
    // The texel bytes it holds against the device's total while listed.
    std::uint64_t charged = 0;
    // The record as its creator counted it, for the device to hand out again
    // by name without keeping it alive itself.
    dbtl::rcptr_watch<L3DTexture> self;
};
