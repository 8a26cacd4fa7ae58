// The players' shadows on the stage: one textured quad each, queued with the
// blended geometry and drawn as one batch.

#include "battle/core/ab_battle.h"
#include "battle/stage/ab_stage.h"

#include "game/resource/load_texture.h"

#include "render/device/l3ddevice.h"
#include "render/renderer/l3d_renderer.h"

namespace ab {

namespace {

// Two triangles over the vertices in the order (left, top), (left, bottom), (right, top), (right,
// bottom): 0-1-2 and 2-1-3 share the 1-2 diagonal.
constexpr uint16_t SHADOW_INDICES[6] = {0, 1, 2, 2, 1, 3};
constexpr uint32_t SHADOW_VERTEX_STRIDE = sizeof(L3D_RENDERER_VERTEX);
// Alpha-queue flags of a shadow: blended and its triangles already ordered.
constexpr uint32_t SHADOW_QUEUE_FLAGS = 3;

// The shadow vertices are already placed in world space, so their world matrix is the identity.
LMat identityMatrix()
{
    LMat m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// The states of the shadows' batch, blended over what is drawn.
void applyShadowStates(L3DRenderer& renderer, const L3DTexture& texture)
{
    L3DDevice& device = *renderer.device;
    // Every batch starts from a reset state, then turns culling off so the quad shows from either
    // side, stops depth writes so a shadow hides nothing drawn after it, and blends by source
    // alpha.
    device.ResetState();
    device.SetStateRender(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetStateRender(D3DRS_ZWRITEENABLE, 0);
    device.SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
    device.SetStateRender(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetStateRender(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    renderer.BeginNoLight(identityMatrix(), renderer.view, renderer.projection);
    device.SetStateTexture(0, texture.texture);
}

} // namespace

void Stage::setShadowTexture(const SQChar* name, float left, float top, float right, float bottom)
{
    if (!name || !*name)
        return;
    dbtl::rcptr<L3DTexture> texture;
    // Looked up beside the stage, so battle and directory must already be set by setup, and battle
    // is dereferenced here.
    loadTexture(name, texture, *battle->system(), directory, false);
    shadowTexture = texture;
    setShadowArea(left, top, right, bottom);
}

void Stage::queueShadow(L3DRenderer& renderer, const Vec3i& position) const
{
    if (!shadowTexture)
        return;
    const ShadowQuad quad = shadowQuad(position);
    const LMat identity = identityMatrix();
    // The four vertices' view-space positions, with the identity as their only matrix and no
    // palette, are what the alpha queue works with.
    const L3D_RENDERER_VERTEX* viewPositions =
        renderer.ProcessVertexPoses(L3D_RENDERER_VERTEXSET{quad.vertices, 4, 0}, L3D_RENDERER_PALETTE{0, nullptr},
                                    &identity, 1, renderer.view);
    LVec3 sortPoint;
    l3dVec3TransformCoord(sortPoint, quad.sortPoint, renderer.view);
    // The texture travels as the user pointer that drawShadowBatch casts back, so it must stay
    // alive until the queue is drawn.
    renderer.RegistZSDElement(sortPoint, 4, quad.vertices, viewPositions, 6, SHADOW_INDICES, &Stage::drawShadowBatch,
                              shadowTexture.Get(), SHADOW_QUEUE_FLAGS);
}

void Stage::prepareShadows(L3DRenderer& renderer) const
{
    if (!shadowTexture)
        return;
    // The same states that drawing sets, so the renderer builds the programs before the first
    // shadow is drawn.
    applyShadowStates(renderer, *shadowTexture);
    renderer.PrepareStates();
}

void Stage::drawShadowBatch(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, void* user)
{
    const auto* texture = static_cast<const L3DTexture*>(user);
    L3DDevice& device = *renderer.device;
    applyShadowStates(renderer, *texture);
    device.FlushState();
    // Triangles are indexCount / 3: one shadow's 6 indices give 2, a batch of three shadows with
    // 18 indices gives 6.
    device.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, indexCount / 3, indices, D3DFMT_INDEX16,
                                          vertices, SHADOW_VERTEX_STRIDE);
    // Drawing from user memory leaves no vertex or index buffer bound, so the cached state is
    // cleared to match and the next draw rebinds its own.
    device.state.streamSource = nullptr;
    device.state.indices = nullptr;
}

} // namespace ab
