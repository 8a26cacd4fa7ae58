#pragma once

#include "model/effect/l3d_effect_data.h"
#include "model/effect/l3d_effect_work.h"
#include "render/renderer/l3d_renderer_zsd.h"

#include <array>
#include <cstdint>

class L3DRenderer;

// One pooled element of the effects' draw: what the depth-sorted queue
// reads. Its vertices are written straight into the queue's own storage, so
// that the queue keeps them without a second copy.
struct _L3D_EFFECT_ZSDPART {
    L3D_RENDERER_ZSD_ELEMENT element{};
};

struct _L3D_EFFECT_ZSDPART_ALLOC {
    static constexpr std::uint32_t kRecords = 64;
    _L3D_EFFECT_ZSDPART records[kRecords];
};

// A channel to a byte: 1 and above give 255, 0 and below (and NaN) 0, the
// rest is rounded to nearest. Clamped first, without branches: 1 gives
// 255.5, which truncates to 255.
inline std::uint32_t l3dEffectColorByte(float c)
{
    const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    return static_cast<std::uint32_t>(clamped * 255.0f + 0.5f);
}

// Each channel to a byte, packed as alpha, red, green, blue.
inline std::uint32_t l3dEffectPackColor(float red, float green, float blue, float alpha)
{
    return l3dEffectColorByte(alpha) << 24 | l3dEffectColorByte(red) << 16 | l3dEffectColorByte(green) << 8 |
           l3dEffectColorByte(blue);
}

// What a shape of the effects draws from.
struct L3D_EFFECT_SHAPE_INPUT {
    const L3D_EFFECT_IMAGE& image;
    const L3D_EFFECT_WORKPART& part;
    const L3D_EFFECT_WORKROOT& root;
    const LMat& partView; // the part's world matrix times the view (quads and crosses only)
    const LMat& view;
    const LMat& facingView; // the camera's turn undone, then the view: a billboard's axes
    std::uint32_t color;
};

// What an element of the effects takes of the queue.
struct L3D_EFFECT_ELEMENT_SIZE {
    std::uint32_t vertices;
    std::uint32_t indices;
};

// What built-in shape `model` (-1 to -5) takes to draw the part of the root
// as it is now; nothing for a trail too short to draw.
L3D_EFFECT_ELEMENT_SIZE l3dEffectShapeSize(std::int32_t model, const L3D_EFFECT_WORKPART& part,
                                           const L3D_EFFECT_WORKROOT& root);

// Fills the record with built-in shape `model` (-1 to -5) in view space:
// vertices taken from the renderer's queue, their count and a fixed index
// table. False when the shape draws nothing (a trail too short), nothing
// then being taken.
bool l3dEffectDrawShape(L3DRenderer& renderer, _L3D_EFFECT_ZSDPART& record, std::int32_t model,
                        const L3D_EFFECT_SHAPE_INPUT& input);

// The fixed index tables, exposed for the tests. Quads use the queue's own
// quad table, l3dZsdQuadIndices, which the queue orders with less work.
extern const std::uint16_t l3dEffectCrossIndices[24];
extern const std::array<std::uint16_t, 72> l3dEffectCross3Indices;
extern const std::array<std::uint16_t, L3D_EFFECT_SAMPLE_COUNT * 6> l3dEffectTrailIndices;
