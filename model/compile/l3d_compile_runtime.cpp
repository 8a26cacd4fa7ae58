// A part's runtime groups: the renderer's vertices and bone palettes made from its material groups.
#include "base/lerr/lerr.h"
#include "model/compile/l3d_influence_index.h"
#include "model/data/l3d_partdata.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::int32_t kNoSlot = -1;

struct CompileState {
    bool blendOverflow = false;
    bool paletteOverflow = false;
};

// The palette position of a bone in the group being compiled, appending it
// on first use; kNoSlot when the palette is full, since a vertex's index
// byte cannot name position 255 or beyond.
std::int32_t PaletteSlot(L3D_PARTDATA_RUNTIMEGROUP& group, std::vector<std::int32_t>& slotOfBone,
                         std::uint32_t bone, CompileState& state)
{
    if (slotOfBone[bone] != kNoSlot)
        return slotOfBone[bone];
    if (group.paletteCount >= L3D_MAX_PALETTE) {
        state.paletteOverflow = true;
        return kNoSlot;
    }
    group.palette[group.paletteCount] = bone + 1;
    slotOfBone[bone] = static_cast<std::int32_t>(group.paletteCount++);
    return slotOfBone[bone];
}

// Scales the leading weights that have a bone to sum 1; a vertex with no
// bone follows the part's own matrix with weight 1.
void Normalise(L3D_RENDERER_VERTEX& vertex)
{
    if (vertex.bones[0] == 0) {
        vertex.weights[0] = 1.0f;
        return;
    }
    std::uint32_t used = 0;
    float sum = 0;
    while (used < L3D_MAX_BLEND && vertex.bones[used] != 0)
        sum += vertex.weights[used++];
    for (std::uint32_t i = 0; i < used; ++i)
        vertex.weights[i] /= sum;
}

L3D_RENDERER_VERTEX CornerVertex(const L3DPartData& part, const L3D_PARTDATA_MATGROUP& group,
                                 const L3D_PARTDATA_VERTEXREF& corner)
{
    L3D_RENDERER_VERTEX vertex{};
    vertex.position = group.positions[corner.position];
    vertex.normal = group.normals[corner.normal];
    vertex.color = part.colors[corner.color];
    vertex.u = part.texcoords[corner.texcoord].u;
    vertex.v = part.texcoords[corner.texcoord].v;
    return vertex;
}

void CompileGroup(const L3DPartData& part, std::uint32_t g, L3D_PARTDATA_RUNTIMEGROUP& runtime,
                  L3DInfluenceIndex& influences, std::vector<std::int32_t>& slotOfBone, CompileState& state)
{
    const L3D_PARTDATA_MATGROUP& group = part.matGroups[g];
    runtime.matGroup = &part.matGroups[g];
    runtime.paletteCount = 0;
    // The palette never holds more entries than index bytes can name.
    runtime.palette.Alloc(std::min(part.boneTableCount, L3D_MAX_PALETTE));
    runtime.vertices.Alloc(group.cornerCount);
    runtime.vertexCount = group.cornerCount;
    runtime.maxBlend = 0;
    std::fill(slotOfBone.begin(), slotOfBone.end(), kNoSlot);
    std::vector<L3D_INFLUENCE> corner;
    for (std::uint32_t k = 0; k < group.cornerCount; ++k) {
        L3D_RENDERER_VERTEX& vertex = runtime.vertices[k];
        vertex = CornerVertex(part, group, group.corners[k]);
        std::uint32_t n = 0;
        std::uint32_t lastBone = part.boneTableCount;
        std::int32_t slot = kNoSlot;
        influences.Gather(g, k, corner);
        for (const L3D_INFLUENCE& influence : corner) {
            // Every entry of one bone for one corner shares the bone's slot.
            if (influence.bone != lastBone) {
                lastBone = influence.bone;
                slot = PaletteSlot(runtime, slotOfBone, influence.bone, state);
            }
            if (slot == kNoSlot)
                continue;
            // Past four influences the last one found takes the fourth slot.
            if (++n > L3D_MAX_BLEND) {
                n = L3D_MAX_BLEND;
                state.blendOverflow = true;
            }
            vertex.weights[n - 1] = influence.weight;
            vertex.bones[n - 1] = static_cast<std::uint8_t>(slot + 1);
        }
        runtime.maxBlend = std::max(runtime.maxBlend, n);
        Normalise(vertex);
    }
    runtime.primitiveType = group.primitiveType;
    runtime.primitiveCount = group.primitiveCount;
    runtime.indexSize = 2 * group.indexCount;
    runtime.indexData.Alloc(runtime.indexSize);
    for (std::uint32_t i = 0; i < group.indexCount; ++i) {
        const auto index = static_cast<std::uint16_t>(group.indices[i]);
        std::memcpy(runtime.indexData.Get() + 2 * i, &index, sizeof index);
    }
}

// The renderer draws every primitive from the copied indices, so a group
// made in memory gets the check that the loader gives a stored one, before
// the part changes.
void CheckPrimitives(const L3DPartData& part)
{
    for (std::uint32_t g = 0; g < part.matGroupCount; ++g) {
        const L3D_PARTDATA_MATGROUP& group = part.matGroups[g];
        if (l3dPrimitiveIndexCount(group.primitiveType, group.primitiveCount) > group.indexCount)
            lErrFatal("[L3DPartData::CompileRuntime] プリミティブ数(%u)がインデックス数(%u)を超えている",
                      group.primitiveCount, group.indexCount);
    }
}

} // namespace

void L3DPartData::CompileRuntime()
{
    CheckPrimitives(*this);
    _BuildBoneTable();
    runtimeGroups.Alloc(matGroupCount);
    runtimeGroupCount = matGroupCount;
    L3DInfluenceIndex influences(*this);
    std::vector<std::int32_t> slotOfBone(boneTableCount);
    CompileState state;
    std::uint32_t maxBlend = 0;
    std::uint32_t maxBone = 0;
    for (std::uint32_t g = 0; g < matGroupCount; ++g) {
        CompileGroup(*this, g, runtimeGroups[g], influences, slotOfBone, state);
        maxBlend = std::max(maxBlend, runtimeGroups[g].maxBlend);
        maxBone = std::max(maxBone, runtimeGroups[g].paletteCount);
    }
    if (state.blendOverflow)
        lErrWarning("[L3DPartData::CompileRuntime] 最大頂点ブレンド数が多すぎます");
    if (state.paletteOverflow)
        lErrWarning("[L3DPartData::CompileRuntime] 最大ボーン数が多すぎます");
    lLog(2, "[L3DPartData::CompileRuntime] Part \"%s\": MaxBlend(%d), MaxBone(%d)", name.Text(), maxBlend, maxBone);
}
