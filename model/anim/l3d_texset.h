#pragma once

#include "model/data/l3d_objdata_texarea.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>

// How a texture-set event maps coordinates of area A onto area B.
struct L3D_TEXSET_MAPPING {
    float originU;
    float scaleU;
    float targetU;
    float originV;
    float scaleV;
    float targetV;
};

// The mapping from `from` onto `to`. An area of zero width or height gives
// scale 1 on that axis instead of an infinite one.
L3D_TEXSET_MAPPING l3dTexSetMapping(const L3D_OBJDATA_TEXAREA& from, const L3D_OBJDATA_TEXAREA& to);

// The copy's coordinates become the mapped source coordinates, whatever
// earlier sets did.
void l3dTexSetApply(const L3D_TEXSET_MAPPING& mapping, const L3D_RENDERER_VERTEX* source, L3D_RENDERER_VERTEX* copy,
                    std::uint32_t count);
