/*
 * Maps texture coordinates from one texture area onto another, using a shift and scale on each
 * axis.
 */
#include "model/anim/l3d_texset.h"

namespace {

float Scale(float to, float from)
{
    // A zero source size gives scale 1, so coordinates on that axis are only shifted.
    return from == 0.0f ? 1.0f : to / from;
}

} // namespace

L3D_TEXSET_MAPPING l3dTexSetMapping(const L3D_OBJDATA_TEXAREA& from, const L3D_OBJDATA_TEXAREA& to)
{
    return L3D_TEXSET_MAPPING{from.originU, Scale(to.width, from.width),   to.originU,
                              from.originV, Scale(to.height, from.height), to.originV};
}

void l3dTexSetApply(const L3D_TEXSET_MAPPING& mapping, const L3D_RENDERER_VERTEX* source, L3D_RENDERER_VERTEX* copy,
                    std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        // For example, origin 0.5, scale 2 and target 0 map u 0.75 to 0.5.
        copy[i].u = (source[i].u - mapping.originU) * mapping.scaleU + mapping.targetU;
        copy[i].v = (source[i].v - mapping.originV) * mapping.scaleV + mapping.targetV;
    }
}
