#pragma once

#include "render/math/l3dmath.h"

#include <cstdint>

// The one vertex of the renderer, the effects and the sprites (vertex format
// 0x815E): 56 bytes, stored in files and vertex buffers exactly as laid out
// here. Bone index byte k names the matrix of weight k: 0 the part's own
// matrix, b > 0 bone palette entry b - 1.
struct L3D_RENDERER_VERTEX {
    LVec3 position;
    float weights[4];
    std::uint8_t bones[4];
    LVec3 normal;
    std::uint32_t color; // D3DCOLOR
    float u;
    float v;
};

static_assert(sizeof(L3D_RENDERER_VERTEX) == 56, "vertices are copied and stored as 56-byte records");
