#pragma once

#include "base/dbtl/dbuffer.h"
#include "base/dbtl/dlist.h"
#include "model/effect/l3d_effect_data.h"
#include "model/effect/l3d_effect_shapes.h"
#include "model/effect/l3d_effect_work.h"
#include "render/math/l3dmath.h"

#include <cstdint>

class L3DEffectFiles;
class L3DRenderer;

// Draws the playing effects: each effect's parts, in draw order, become
// elements of the renderer's depth-sorted queue, in view space of the
// renderer's camera, one group per effect at its root part. The element
// records are made in blocks and kept until Release, so that once they have
// grown nothing is allocated. One Draw queues at most a fixed number of
// vertices and indices, so that what the queue and the device's driver take
// for a frame stays bounded however many parts play; a part that would go
// past either is left out of that Draw. Main thread only.
class L3DEffectDrawer {
public:
    // What one Draw may queue: 4096 quads, 512 times the most vertices the
    // demo's effects queue at once, and inside what the device streams a
    // frame without waiting for its own earlier draws.
    static constexpr std::uint32_t kMaxVerticesPerDraw = 16384;
    static constexpr std::uint32_t kMaxIndicesPerDraw = 3 * kMaxVerticesPerDraw;

    // Draws with the tables of `files`.
    explicit L3DEffectDrawer(const L3DEffectFiles& files) : files_(files) {}
    L3DEffectDrawer(const L3DEffectDrawer&) = delete;
    L3DEffectDrawer& operator=(const L3DEffectDrawer&) = delete;

    // Keeps the renderer as the queue to draw into, without counting it.
    void Create(L3DRenderer& owner);
    // Frees the records and forgets the renderer.
    void Release();
    // The next part left out is logged again.
    void ResetWarnings();

    // Prepares the device for the states of every image of the tables (the
    // states _DrawCallback sets), so that the first draw of an effect does
    // not wait for a driver to build code for them.
    void PrepareDrawing();
    // Queues the effects from `head` on, following their next links.
    void Draw(const L3D_EFFECT_WORKROOT* head);
    // The queue's callback for the effects' elements: blending by the
    // image's kind, the vertices as they are in view space.
    static void _DrawCallback(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices, std::uint32_t vertexCount,
                              const std::uint16_t* indices, std::uint32_t indexCount, void* user);

    // What the draws have queued so far, for tests to bound: the vertices of
    // every element.
    std::uint64_t queuedVertices = 0;

    // The element records, made in blocks, each listed in the order made.
    std::uint32_t zsdPartCount = 0;
    dbtl::DBuffer<_L3D_EFFECT_ZSDPART*, 64> zsdParts;
    dbtl::DList<_L3D_EFFECT_ZSDPART_ALLOC> zsdBlocks;

private:
    _L3D_EFFECT_ZSDPART& _TakeZsdPart();
    // A new block of 64 records.
    void _GrowZsdParts();
    L3D_EFFECT_DRAWSTATE* _DrawStateOf(const L3D_EFFECT_IMAGE& image);
    // What the part's element takes of the queue; an unknown model is fatal.
    L3D_EFFECT_ELEMENT_SIZE _SizeOf(const L3D_EFFECT_WORKPART& part, const L3D_EFFECT_WORKROOT& root) const;
    // Whether the element fits in what is left of this Draw's share, which
    // it then takes; the first part left out is logged.
    bool _TakeShare(const L3D_EFFECT_ELEMENT_SIZE& size);
    void _DrawModel(_L3D_EFFECT_ZSDPART& record, const L3D_EFFECT_MODEL& model, const L3D_EFFECT_IMAGE& image,
                    const L3D_EFFECT_WORKPART& part, const LMat& m);

    const L3DEffectFiles& files_;
    L3DRenderer* renderer_ = nullptr;
    std::uint32_t zsdUsed_ = 0;
    std::uint32_t verticesLeft_ = 0;
    std::uint32_t indicesLeft_ = 0;
    // The first part left out is logged at level 0, which the game's log
    // keeps; only the first, until the effects are released.
    bool cutWarned_ = false;
    // The pairs of images whose texture is not in the table.
    L3D_EFFECT_DRAWSTATE untexturedStates_[L3D_EFFECT_BLEND_COUNT] = {
        {0, nullptr}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr}, {5, nullptr}};
};
