#pragma once

#include "base/dbtl/dbuffer.h"
#include "base/dbtl/dlist.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_vertex.h"
#include "render/renderer/l3d_zsd_arena.h"

#include <cstdint>

// The depth-sorted queue of blended geometry. Callers describe what they
// queue on their own stack; the queue copies it into records and storage of
// its own, which persist for the renderer's life and only grow. Callers that
// make many vertices each frame may write them straight into that storage
// instead, sparing the copy.

class L3DRenderer;

// Draws a triangle list: `indexCount` indices into `vertices`. Drawing them
// from memory leaves the device without stream 0 and indices, so a callback
// that does so clears the device's cached stream source and index buffer.
using L3DZsdCallback = void (*)(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices,
                                std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                                void* user);

// Element flag: the indices are already in drawing order.
constexpr std::uint32_t L3D_ZSD_ORDERED = 0x2;

// Merged batches stay within what 16-bit indices can name.
constexpr std::uint32_t L3D_ZSD_MAX_BATCH_VERTICES = 65536;

// The quad (0, 1, 2), (2, 1, 3), the commonest element. An element whose
// indices are this very table, with six indices and at least four vertices,
// is ordered without copying its indices or checking them; the order is
// the one any other copy of the same indices gets.
extern const std::uint16_t l3dZsdQuadIndices[6];

// One piece of a queued group. `sortPositions` holds `vertexCount` vertices
// whose positions are in view space; only they order the triangles. Every
// index must name a vertex below `vertexCount`.
struct L3D_RENDERER_ZSD_ELEMENT {
    const L3D_RENDERER_ZSD_ELEMENT* next;
    std::uint32_t vertexCount;
    const L3D_RENDERER_VERTEX* vertices;
    const L3D_RENDERER_VERTEX* sortPositions;
    std::uint32_t indexCount;
    const std::uint16_t* indices;
    L3DZsdCallback callback;
    void* user;
    std::uint32_t flags;
};

// A queued group: a view-space position that orders it among the groups,
// and its chain of elements.
struct L3D_RENDERER_ZSD_GROUP {
    LVec3 position;
    const L3D_RENDERER_ZSD_ELEMENT* first;
};

struct _L3D_RENDERER_ZSD_REGISTELEMENT {
    _L3D_RENDERER_ZSD_REGISTELEMENT* next = nullptr;
    L3DZsdCallback callback = nullptr;
    void* user = nullptr;
    // Runs of the queue's arenas (or, for a quad, one of its two fixed
    // orders); null while their count is 0.
    std::uint32_t vertexCount = 0;
    const L3D_RENDERER_VERTEX* vertices = nullptr;
    std::uint32_t indexCount = 0;
    const std::uint16_t* indices = nullptr;
};

struct _L3D_RENDERER_ZSD_REGISTGROUP {
    _L3D_RENDERER_ZSD_REGISTGROUP* next = nullptr;
    std::uint32_t key = 0; // bits of the squared distance, a float
    std::uint32_t fogOn = 0;
    std::uint32_t fogColor = 0;
    float fogScale = 0;
    float fogOffset = 0;
    _L3D_RENDERER_ZSD_REGISTELEMENT* first = nullptr;
};

struct _L3D_RENDERER_ZSD_REGISTGROUP_ALLOC {
    static constexpr std::uint32_t kRecords = 256;
    _L3D_RENDERER_ZSD_REGISTGROUP records[kRecords];
};

struct _L3D_RENDERER_ZSD_REGISTELEMENT_ALLOC {
    static constexpr std::uint32_t kRecords = 512;
    _L3D_RENDERER_ZSD_REGISTELEMENT records[kRecords];
};

// The queue's records, pools and work buffers.
struct L3D_RENDERER_ZSDQUEUE {
    dbtl::DList<_L3D_RENDERER_ZSD_REGISTGROUP_ALLOC> groupBlocks;
    dbtl::DBuffer<_L3D_RENDERER_ZSD_REGISTGROUP*, 256> freeGroups;
    std::uint32_t freeGroupCount = 0;
    dbtl::DList<_L3D_RENDERER_ZSD_REGISTELEMENT_ALLOC> elementBlocks;
    dbtl::DBuffer<_L3D_RENDERER_ZSD_REGISTELEMENT*, 512> freeElements;
    std::uint32_t freeElementCount = 0;

    L3DZsdArena<L3D_RENDERER_VERTEX, 4096> vertexArena;
    L3DZsdArena<std::uint16_t, 8192> indexArena;

    // Newest first.
    _L3D_RENDERER_ZSD_REGISTGROUP* head = nullptr;
    std::uint32_t groupCount = 0;

    dbtl::DBuffer<float, 256> triangleKeys;
    dbtl::DBuffer<_L3D_RENDERER_ZSD_REGISTGROUP*, 256> drawGroups;
    dbtl::DBuffer<float, 256> drawKeys;
    dbtl::DBuffer<_L3D_RENDERER_ZSD_REGISTGROUP*, 256> sortedGroups;
    dbtl::DBuffer<L3D_RENDERER_VERTEX, 768> mergeVertices;
    dbtl::DBuffer<std::uint16_t, 2304> mergeIndices;
};
