#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/d3d9_formats.h"

namespace d3d9 {

// What the layer knows of a format: its memory layout and its name.
struct FormatInfo {
    D3DFORMAT format;
    const char* name;
    uint32_t blockBytes;   // bytes per pixel, or per 4x4 block when compressed
    bool compressed;       // block-compressed in 4x4 blocks
    uint32_t depthBits;
    uint32_t stencilBits;
};

// The row of a format, or null for a format the layer does not know.
const FormatInfo* findFormat(D3DFORMAT format);

// The name of a format ("A8R8G8B8", "DXT1"), "UNKNOWN" for others.
const char* formatName(D3DFORMAT format);

// Memory of one surface level held by the layer: rows of `pitch` bytes (rows
// of blocks for compressed formats). Uncompressed rows are padded to four
// bytes, so callers must step by the pitch.
struct SurfaceLayout {
    uint32_t pitch;
    uint32_t rows;
    size_t bytes;
};
SurfaceLayout surfaceLayout(const FormatInfo& format, uint32_t width, uint32_t height);

// Number of levels of a full mipmap chain down to 1 x 1.
uint32_t fullMipLevelCount(uint32_t width, uint32_t height);

// Size of level `level` of a dimension (halved per level, at least 1).
constexpr uint32_t mipDimension(uint32_t size, uint32_t level)
{
    uint32_t scaled = level < 32 ? size >> level : 0;
    return scaled ? scaled : 1;
}

// Writes the colour `argb` in the pixel layout of `format` (channels cut to
// their width) into `out`, which has room for the format's bytes. False for a
// format without a colour layout (depth, compressed, index).
bool packColor(D3DFORMAT format, D3DCOLOR argb, uint8_t* out);

}  // namespace d3d9
