// Skinning on the processor: vertices posed by their bones' matrices.
#include "render/renderer/l3d_renderer.h"

#include "base/lerr/lerr.h"

// The palette is fully checked before any product is formed, so the multiply loop below never
// reads past `matrices`; a bad entry is fatal rather than clamped.
const L3D_RENDERER_VERTEX* L3DRenderer::ProcessVertexPoses(const L3D_RENDERER_VERTEXSET& set,
                                                           const L3D_RENDERER_PALETTE& palette,
                                                           const LMat* matrices, std::uint32_t matrixCount,
                                                           const LMat& viewMatrix)
{
    // Entry 0 of the skin matrices is built from matrices[0], so at least one matrix must be
    // given.
    if (matrixCount == 0)
        lErrFatal("[L3DRenderer::ProcessVertexPoses] matcountが0");
    if (set.weights > 4)
        lErrFatal("[L3DRenderer::ProcessVertexPoses] サポートしていないボーン数(%d)", static_cast<int>(set.weights));
    for (std::uint32_t i = 0; i < palette.count; ++i) {
        if (palette.matrices[i] >= matrixCount) {
            lErrFatal("[L3DRenderer::ProcessVertexPoses] パレットの行列番号(%u)が行列数(%u)を超えている",
                      palette.matrices[i], matrixCount);
        }
    }
    // One entry per palette slot plus entry 0, the part's own matrix, each already joined with the
    // view matrix so a vertex needs only one transform per weight.
    skinMatrices.Reserve(std::size_t{palette.count} + 1);
    l3dMatMultiply(matrices[0], viewMatrix, skinMatrices[0]);
    for (std::uint32_t i = 0; i < palette.count; ++i)
        l3dMatMultiply(matrices[palette.matrices[i]], viewMatrix, skinMatrices[i + 1]);

    skinnedPositions.Reserve(set.vertexCount);
    // Only `position` of each output vertex is written here; its other fields stay whatever the
    // storage held.
    L3D_RENDERER_VERTEX* out = skinnedPositions.Storage().Get();
    // A bone byte past the palette means the part's own matrix.
    const auto entry = [&](std::uint8_t bone) -> const LMat& {
        // With palette.count 3, bone 2 reads entry 2 (palette slot 1), while bones 4 to 255 all
        // read entry 0.
        return skinMatrices[bone <= palette.count ? bone : 0];
    };
    for (std::uint32_t v = 0; v < set.vertexCount; ++v) {
        const L3D_RENDERER_VERTEX& vertex = set.vertices[v];
        LVec3& position = out[v].position;
        switch (set.weights) {
        case 0:
            l3dVec3TransformCoord(position, vertex.position, skinMatrices[0]);
            break;
        // With one weight the vertex follows its bone fully; the stored weight is not applied.
        case 1:
            l3dVec3TransformCoord(position, vertex.position, entry(vertex.bones[0]));
            break;
        default: {
            // The weights as stored, not renormalised.
            LVec3 sum{0.0f, 0.0f, 0.0f};
            for (std::uint32_t k = 0; k < set.weights; ++k) {
                LVec3 moved;
                l3dVec3TransformCoord(moved, vertex.position, entry(vertex.bones[k]));
                const float weight = vertex.weights[k];
                sum.x += weight * moved.x;
                sum.y += weight * moved.y;
                sum.z += weight * moved.z;
            }
            position = sum;
            break;
        }
        }
    }
    return out;
}
