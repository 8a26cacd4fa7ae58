#pragma once

#include "model/data/l3d_texanim_params.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>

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
