#pragma once

#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_shaderopt.h"

#include <cstdint>

// What the one pass of a material group draws with: the shader type the
// option's kind gets on the device, the colours of a lit type and the
// option's values that the constants carry (zero where its kind has none).
struct L3D_RENDERER_PASS {
    std::uint32_t type;
    const float* colorA;
    const float* colorB;
    float specular;
    LVec3 fur;
    float first;
    float second;
};

// The pass of `option` on a device with `textureUnits` texture units: a kind
// needing more units than there are falls back to a simpler type. A kind the
// renderer does not know is fatal.
L3D_RENDERER_PASS l3dRendererPassOf(const L3D_RENDERER_SHADEROPT& option, std::uint32_t textureUnits);
