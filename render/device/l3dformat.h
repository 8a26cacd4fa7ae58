#pragma once

#include "platform/d3d/d3d9.h"
#include "render/device/l3dadapter.h"

#include <cstdint>

// The formats the engine knows and the probes that choose among them. The
// table's order decides every search: the first suitable row wins.

struct L3D_FORMATINFO {
    D3DFORMAT format;
    std::uint32_t colorBits;
    std::uint32_t depthBits;
    std::uint32_t stencilBits;
    // May be a display or back-buffer format.
    std::uint8_t displayUsable;
    char name[11];
};

// The rows in search order; the table ends at the first row whose name is
// empty.
extern const L3D_FORMATINFO l3dFormatTable[];

// True when a row has this format and this many colour bits.
bool l3dFormatHasBits(D3DFORMAT format, std::uint32_t colorBits);
// The name of the first row with this format; "unknown" when none has it.
const char* l3dGetFormatName(D3DFORMAT format);

// The colour bits of the adapter's desktop (16, 24 or 32), or 0 when its
// display mode cannot be read or its format is outside the table.
std::uint32_t l3dGetDisplayBits(const L3D_ADAPTERINFO& adapter);
// The adapter can draw windowed on its desktop.
bool l3dCheckWindowMode(const L3D_ADAPTERINFO& adapter);

// The display format for `colorBits` at exactly `width` x `height` in full
// screen, or the desktop's format windowed (colorBits 0). False when there is
// none or `adapter` is not an index of the adapter table.
bool l3dFindDisplayFormat(std::uint32_t adapter, D3DFORMAT& out, std::uint32_t colorBits, std::uint32_t width,
                          std::uint32_t height);
// The first depth format of at least 24 bits that goes with that display
// format.
bool l3dFindDepthFormat(std::uint32_t adapter, D3DFORMAT& out, std::uint32_t colorBits, std::uint32_t width,
                        std::uint32_t height);
// DXT1 and DXT3 textures are both usable on that display format.
bool l3dCheckCompressedTextures(std::uint32_t adapter, std::uint32_t colorBits, std::uint32_t width,
                                std::uint32_t height);
// Textures of `format` are usable on a device whose display format is
// `adapterFormat`.
bool l3dCheckTextureFormat(const L3D_ADAPTERINFO& adapter, D3DFORMAT adapterFormat, D3DFORMAT format);
