#pragma once

#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>

// What a texture-animation event asks for: a sine wave and a stepwise
// scroll of a material's texture coordinates.
struct L3D_TEXANIM_PARAMS {
    std::uint8_t waveOn = 0;
    float waveAmplitudeU = 0;
    float waveAmplitudeV = 0;
    std::uint8_t waveByHeight = 0; // the wave grows with the vertex's height
    float heightOriginU = 0;
    float heightOriginV = 0;
    std::uint32_t wavePeriodU = 0;
    std::uint32_t wavePeriodV = 0;
    std::uint8_t scrollOn = 0;
    float scrollStepU = 0;
    float scrollStepV = 0;
    float scrollLimitU = 0;
    float scrollLimitV = 0;
};

// A running texture animation.
struct L3D_OBJINST_TSR {
    const L3D_TEXANIM_PARAMS* params = nullptr;
    std::uint32_t waveCounterU = 0;
    std::uint32_t waveCounterV = 0;
    std::uint32_t scrollCounterU = 0;
    std::uint32_t scrollCounterV = 0;
    std::uint32_t scrollPeriodU = 0;
    std::uint32_t scrollPeriodV = 0;
};

// Starts (or restarts) `tsr` for the material whose source vertices are
// given: counters 0, scroll periods from how far the coordinates may move.
void l3dTexAnimStart(L3D_OBJINST_TSR& tsr, const L3D_TEXANIM_PARAMS& params, const L3D_RENDERER_VERTEX* source,
                     std::uint32_t count);

// One frame: the copy's coordinates become the source's plus the scroll and
// wave offsets; the counters move on.
void l3dTexAnimStep(L3D_OBJINST_TSR& tsr, const L3D_RENDERER_VERTEX* source, L3D_RENDERER_VERTEX* copy,
                    std::uint32_t count);
