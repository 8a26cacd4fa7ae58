// The depth-sorted queue of blended geometry: queueing, sorting and drawing.
#include "render/renderer/l3d_renderer.h"

#include "base/lerr/lerr.h"
#include "render/renderer/l3d_radix_sort.h"

#include <cstring>

namespace {

// The float's bit pattern, copied with memcpy so no aliasing rule is broken; RegistZSD keeps each
// group's squared distance as these bits and DrawZSD turns them back with BitsFloat before
// sorting.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Fatal when one of the first `count` indices names no vertex.
void CheckIndices(const std::uint16_t* indices, std::uint32_t count, std::uint32_t vertexCount)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        if (indices[i] >= vertexCount)
            lErrFatal("[L3DRenderer::RegistZSD] 頂点番号(%u)が頂点数(%u)を超えている", indices[i], vertexCount);
    }
}

// The squared length of the sum of a triangle's three positions.
float TriangleKey(const L3D_RENDERER_VERTEX* positions, const std::uint16_t* triangle)
{
    const LVec3& a = positions[triangle[0]].position;
    const LVec3& b = positions[triangle[1]].position;
    const LVec3& c = positions[triangle[2]].position;
    // The sum is three times the triangle's centre, so the key orders triangles as the centre's
    // distance from the view-space origin does; for z values 1, 2 and 3 the sum is 6 and the key
    // 36.
    const float x = a.x + b.x + c.x;
    const float y = a.y + b.y + c.y;
    const float z = a.z + b.z + c.z;
    return x * x + y * y + z * z;
}

// A quad's two triangles the other way round: (2, 1, 3) drawn first.
constexpr std::uint16_t kZsdQuadSecondFirst[6] = {2, 1, 3, 0, 1, 2};

// The order the general sort gives the quad of l3dZsdQuadIndices: the two
// keys of TriangleKey, summed in the same order, without reading indices.
const std::uint16_t* ZsdQuadOrder(const L3D_RENDERER_VERTEX* positions)
{
    // Positions 0 to 3 are read directly, which RegistZSD allows only when the element has at
    // least four vertices.
    const LVec3& a = positions[0].position;
    const LVec3& b = positions[1].position;
    const LVec3& c = positions[2].position;
    const LVec3& d = positions[3].position;
    const float x0 = a.x + b.x + c.x;
    const float y0 = a.y + b.y + c.y;
    const float z0 = a.z + b.z + c.z;
    // The second triangle is summed as c, b, d, the order TriangleKey adds indices (2, 1, 3), so
    // both keys round exactly as the general path would round them.
    const float x1 = c.x + b.x + d.x;
    const float y1 = c.y + b.y + d.y;
    const float z1 = c.z + b.z + d.z;
    const float first = x0 * x0 + y0 * y0 + z0 * z0;
    const float second = x1 * x1 + y1 * y1 + z1 * z1;
    // Far first: the first triangle only when the second's key is smaller;
    // equal keys (and NaN) put the second triangle first.
    return second < first ? l3dZsdQuadIndices : kZsdQuadSecondFirst;
}

// What DrawZSD draws next: either one element's own copies or the merge
// buffers, with the fog of the group that began it.
struct Batch {
    L3DZsdCallback callback = nullptr;
    void* user = nullptr;
    const L3D_RENDERER_VERTEX* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    const std::uint16_t* indices = nullptr;
    std::uint32_t indexCount = 0;
    const _L3D_RENDERER_ZSD_REGISTGROUP* group = nullptr;
    // Set once the batch's contents were copied into the merge buffers; until then `vertices` and
    // `indices` point at the first element's own runs.
    bool merged = false;
};

} // namespace

const std::uint16_t l3dZsdQuadIndices[6] = {0, 1, 2, 2, 1, 3};

void L3DRenderer::_PushFreeGroups()
{
    // Called only when the free stack is empty: the new block of 256 records stays in groupBlocks
    // for the renderer's life, and each of its records is pushed, leaving 256 free.
    dbtl::rcptr<_L3D_RENDERER_ZSD_REGISTGROUP_ALLOC> block;
    block.Create();
    zsd.groupBlocks.AddTail(block);
    // Room for every record there is, as all of them come back at the end
    // of a frame.
    zsd.freeGroups._Grow(std::size_t{zsd.groupBlocks.GetCount()} * _L3D_RENDERER_ZSD_REGISTGROUP_ALLOC::kRecords);
    for (auto& record : block->records)
        zsd.freeGroups[zsd.freeGroupCount++] = &record;
}

// As _PushFreeGroups, for element records, 512 to a block.
void L3DRenderer::_PushFreeElements()
{
    dbtl::rcptr<_L3D_RENDERER_ZSD_REGISTELEMENT_ALLOC> block;
    block.Create();
    zsd.elementBlocks.AddTail(block);
    zsd.freeElements._Grow(std::size_t{zsd.elementBlocks.GetCount()} *
                           _L3D_RENDERER_ZSD_REGISTELEMENT_ALLOC::kRecords);
    for (auto& record : block->records)
        zsd.freeElements[zsd.freeElementCount++] = &record;
}

// A quad's two triangles, the commonest element, without the general sort
// but in the order it gives them.
void L3DRenderer::_SortTwoTriangles(_L3D_RENDERER_ZSD_REGISTELEMENT& element, const L3D_RENDERER_ZSD_ELEMENT& source)
{
    float keys[2];
    for (std::uint32_t t = 0; t < 2; ++t)
        keys[t] = TriangleKey(source.sortPositions, source.indices + 3 * t);
    // Far first: the first triangle only when the second's key is smaller;
    // equal keys (and NaN) put the second triangle first.
    const std::uint32_t far = keys[1] < keys[0] ? 0 : 1;
    // With keys 36 and 9 `far` is 0 and the source order stays; with 9 and 36 the second
    // triangle's three indices are copied first.
    std::uint16_t* indices = zsd.indexArena.Take(6);
    std::memcpy(indices, source.indices + 3 * far, 3 * sizeof(std::uint16_t));
    std::memcpy(indices + 3, source.indices + 3 * (1 - far), 3 * sizeof(std::uint16_t));
    element.indices = indices;
    element.indexCount = 6;
}

void L3DRenderer::_SortTriangles(_L3D_RENDERER_ZSD_REGISTELEMENT& element, const L3D_RENDERER_ZSD_ELEMENT& source)
{
    // Ordered lists and lists too short for a triangle are copied unchanged, every index checked;
    // any index at all with a vertex count of 0 is fatal.
    if ((source.flags & L3D_ZSD_ORDERED) || source.indexCount < 3) {
        CheckIndices(source.indices, source.indexCount, source.vertexCount);
        // With no indices nothing is taken from the arena and `indices` stays null, as RegistZSD
        // set it.
        if (source.indexCount != 0) {
            std::uint16_t* copy = zsd.indexArena.Take(source.indexCount);
            std::memcpy(copy, source.indices, source.indexCount * sizeof(std::uint16_t));
            element.indices = copy;
        }
        element.indexCount = source.indexCount;
        return;
    }
    // Extra indices past the last whole triangle are dropped.
    const std::uint32_t triangles = source.indexCount / 3;
    CheckIndices(source.indices, triangles * 3, source.vertexCount);
    if (triangles == 2) {
        _SortTwoTriangles(element, source);
        return;
    }
    // A few triangles (a quad has two) are keyed and sorted on the stack.
    float fewKeys[L3D_RADIX_FEW_KEYS];
    std::uint32_t fewOrder[L3D_RADIX_FEW_KEYS];
    const bool few = triangles <= L3D_RADIX_FEW_KEYS;
    if (!few)
        zsd.triangleKeys.Reserve(triangles);
    float* keys = few ? fewKeys : &zsd.triangleKeys[0];
    for (std::uint32_t t = 0; t < triangles; ++t)
        keys[t] = TriangleKey(source.sortPositions, source.indices + 3 * t);
    const std::uint32_t* order = fewOrder;
    if (few)
        l3dRadixSortFew(triangles, keys, fewOrder);
    else
        order = l3dRadixSort(triangles, keys);
    std::uint16_t* indices = zsd.indexArena.Take(triangles * 3);
    // The order is read from its end, the same way DrawZSD reads the group order, so the farthest
    // triangle is written first.
    for (std::uint32_t k = 0; k < triangles; ++k) {
        const std::uint16_t* triangle = source.indices + 3 * order[triangles - 1 - k];
        std::memcpy(&indices[3 * k], triangle, 3 * sizeof(std::uint16_t));
    }
    element.indices = indices;
    element.indexCount = triangles * 3;
}

void L3DRenderer::RegistZSD(const L3D_RENDERER_ZSD_GROUP& group)
{
    // Records come off the end of the free stack; when it is empty a new block refills it.
    if (zsd.freeGroupCount == 0)
        _PushFreeGroups();
    _L3D_RENDERER_ZSD_REGISTGROUP* record = zsd.freeGroups[--zsd.freeGroupCount];
    const LVec3& p = group.position;
    // The squared distance is enough to order groups without a square root; a position (3, 4, 0)
    // keys 25.
    record->key = FloatBits(p.x * p.x + p.y * p.y + p.z * p.z);
    // The fog in force at queueing is kept per group, since DrawZSD sets it again for each batch
    // the group begins.
    record->fogOn = fogOn;
    record->fogColor = fogColor;
    record->fogScale = fogScale;
    record->fogOffset = fogOffset;
    record->first = nullptr;
    // Each group goes to the head, so the chain runs newest first and only DrawZSD's sort sets the
    // drawing order.
    record->next = zsd.head;
    zsd.head = record;
    ++zsd.groupCount;

    // `link` always addresses the last element's `next`, so elements keep the caller's chain
    // order.
    _L3D_RENDERER_ZSD_REGISTELEMENT** link = &record->first;
    for (const L3D_RENDERER_ZSD_ELEMENT* source = group.first; source; source = source->next) {
        if (zsd.freeElementCount == 0)
            _PushFreeElements();
        _L3D_RENDERER_ZSD_REGISTELEMENT* element = zsd.freeElements[--zsd.freeElementCount];
        element->next = nullptr;
        element->callback = source->callback;
        element->user = source->user;
        element->vertexCount = 0;
        element->vertices = nullptr;
        element->indexCount = 0;
        element->indices = nullptr;
        // Linked before anything can fail, so that the queue still owns it.
        *link = element;
        link = &element->next;
        if (source->vertexCount != 0) {
            std::uint32_t reserved = 0;
            // Vertices a caller wrote straight into the vertex arena are found here and kept in
            // place; `reserved` counts the items handed out from that address to the end of its
            // block's use.
            if (zsd.vertexArena.Locate(source->vertices, reserved)) {
                // Kept where they are, so the count must stay inside what
                // the caller reserved.
                if (source->vertexCount > reserved)
                    lErrFatal("[L3DRenderer::RegistZSD] 頂点数(%u)が確保された頂点数(%u)を超えている",
                              source->vertexCount, reserved);
                element->vertices = source->vertices;
            } else {
                // Anything else is copied into the arena, so the caller's buffer may be reused
                // once the call returns.
                L3D_RENDERER_VERTEX* copy = zsd.vertexArena.Take(source->vertexCount);
                std::memcpy(copy, source->vertices, source->vertexCount * sizeof(L3D_RENDERER_VERTEX));
                element->vertices = copy;
            }
            element->vertexCount = source->vertexCount;
        }
        // Matched by address, not content: the table's indices are all below 4, so with four or
        // more vertices they need no check, and the element points at one of the two fixed orders
        // instead of an arena copy.
        if (source->indices == l3dZsdQuadIndices && source->indexCount == 6 && source->vertexCount >= 4) {
            element->indices =
                (source->flags & L3D_ZSD_ORDERED) ? l3dZsdQuadIndices : ZsdQuadOrder(source->sortPositions);
            element->indexCount = 6;
        } else {
            _SortTriangles(*element, *source);
        }
    }
}

void L3DRenderer::RegistZSDElement(const LVec3& position, std::uint32_t vertexCount,
                                   const L3D_RENDERER_VERTEX* vertices, const L3D_RENDERER_VERTEX* sortPositions,
                                   std::uint32_t indexCount, const std::uint16_t* indices, L3DZsdCallback callback,
                                   void* user, std::uint32_t flags)
{
    // A single element with no successor; RegistZSD keeps its field values, never the address of
    // this temporary element or group.
    const L3D_RENDERER_ZSD_ELEMENT element{nullptr, vertexCount, vertices, sortPositions, indexCount,
                                           indices, callback,    user,     flags};
    RegistZSD(L3D_RENDERER_ZSD_GROUP{position, &element});
}

void L3DRenderer::DrawZSD()
{
    // Only the groups queued so far are sorted and drawn; a group a callback queues during drawing
    // is linked at the head but not in this snapshot, and _EmptyZSD frees it undrawn at the end.
    const std::uint32_t count = zsd.groupCount;
    if (count != 0) {
        zsd.drawGroups.Reserve(count);
        zsd.drawKeys.Reserve(count);
        zsd.sortedGroups.Reserve(count);
        std::uint32_t i = 0;
        for (_L3D_RENDERER_ZSD_REGISTGROUP* group = zsd.head; group && i < count; group = group->next, ++i) {
            zsd.drawGroups[i] = group;
            // The stored bits turned back into the float squared distance the sort takes.
            zsd.drawKeys[i] = BitsFloat(group->key);
        }
        // Farthest first; the order is kept apart from the sort's array,
        // which a callback's own queueing would overwrite.
        const std::uint32_t* order = l3dRadixSort(count, &zsd.drawKeys[0]);
        for (std::uint32_t k = 0; k < count; ++k)
            zsd.sortedGroups[k] = zsd.drawGroups[order[count - 1 - k]];
    }

    // The renderer's fog is saved here, set to each batch's group fog in `flush`, and put back
    // after the last batch.
    const std::uint8_t savedFogOn = fogOn;
    const std::uint32_t savedFogColor = fogColor;
    const float savedFogScale = fogScale;
    const float savedFogOffset = fogOffset;

    Batch batch;
    const auto flush = [&] {
        // An empty batch, the initial one or one begun by an element without vertices, draws
        // nothing.
        if (batch.vertexCount == 0)
            return;
        fogOn = static_cast<std::uint8_t>(batch.group->fogOn);
        fogColor = batch.group->fogColor;
        fogScale = batch.group->fogScale;
        fogOffset = batch.group->fogOffset;
        batch.callback(*this, batch.vertices, batch.vertexCount, batch.indices, batch.indexCount, batch.user);
    };
    for (std::uint32_t k = 0; k < count; ++k) {
        const _L3D_RENDERER_ZSD_REGISTGROUP* group = zsd.sortedGroups[k];
        for (_L3D_RENDERER_ZSD_REGISTELEMENT* element = group->first; element; element = element->next) {
            // Consecutive elements merge only when they share callback and user, across group
            // boundaries too; the batch keeps the fog of the group that began it.
            const bool same = element->callback == batch.callback && element->user == batch.user;
            // Summed in 64 bits so the limit test cannot wrap.
            const std::uint64_t total = std::uint64_t{batch.vertexCount} + element->vertexCount;
            if (!same || total > L3D_ZSD_MAX_BATCH_VERTICES) {
                flush();
                // A new batch points at the element's own runs; nothing is copied unless a second
                // element joins it.
                batch = Batch{element->callback,
                              element->user,
                              element->vertices,
                              element->vertexCount,
                              element->indices,
                              element->indexCount,
                              group,
                              false};
                continue;
            }
            // On the first join the batch's current contents move into the merge buffers, so a
            // batch of one element is never copied.
            if (!batch.merged) {
                zsd.mergeVertices.Reserve(batch.vertexCount);
                zsd.mergeIndices.Reserve(batch.indexCount);
                if (batch.vertexCount != 0)
                    std::memcpy(&zsd.mergeVertices[0], batch.vertices, batch.vertexCount * sizeof(L3D_RENDERER_VERTEX));
                if (batch.indexCount != 0)
                    std::memcpy(&zsd.mergeIndices[0], batch.indices, batch.indexCount * sizeof(std::uint16_t));
                batch.merged = true;
            }
            zsd.mergeVertices._Grow(total);
            zsd.mergeIndices._Grow(std::uint64_t{batch.indexCount} + element->indexCount);
            if (element->vertexCount != 0) {
                std::memcpy(&zsd.mergeVertices[batch.vertexCount], element->vertices,
                            element->vertexCount * sizeof(L3D_RENDERER_VERTEX));
            }
            // Indices are offset by the vertices already in the batch: after one quad of 4
            // vertices the next quad's index 3 becomes 7; the vertex limit keeps every result
            // within 16 bits.
            const auto base = static_cast<std::uint16_t>(batch.vertexCount);
            for (std::uint32_t i = 0; i < element->indexCount; ++i)
                zsd.mergeIndices[batch.indexCount + i] = static_cast<std::uint16_t>(element->indices[i] + base);
            batch.vertexCount = static_cast<std::uint32_t>(total);
            batch.indexCount += element->indexCount;
            // Both pointers are re-read after the buffers grew, so the batch never holds an
            // address from before the growth.
            batch.vertices = total != 0 ? &zsd.mergeVertices[0] : nullptr;
            batch.indices = batch.indexCount != 0 ? &zsd.mergeIndices[0] : nullptr;
        }
    }
    flush();

    fogOn = savedFogOn;
    fogColor = savedFogColor;
    fogScale = savedFogScale;
    fogOffset = savedFogOffset;
    _EmptyZSD();
}

void L3DRenderer::_EmptyZSD()
{
    // Walks from the head, so groups queued during drawing are returned too; the free stacks have
    // room because each refill grew them to every record of every block.
    for (_L3D_RENDERER_ZSD_REGISTGROUP* group = zsd.head; group;) {
        _L3D_RENDERER_ZSD_REGISTGROUP* next = group->next;
        for (_L3D_RENDERER_ZSD_REGISTELEMENT* element = group->first; element;) {
            _L3D_RENDERER_ZSD_REGISTELEMENT* following = element->next;
            element->next = nullptr;
            zsd.freeElements[zsd.freeElementCount++] = element;
            element = following;
        }
        group->first = nullptr;
        group->next = nullptr;
        zsd.freeGroups[zsd.freeGroupCount++] = group;
        group = next;
    }
    zsd.head = nullptr;
    zsd.groupCount = 0;
    // Every arena run, including vertices callers wrote directly, is free again, so pointers to
    // them must not outlive this point.
    zsd.vertexArena.Empty();
    zsd.indexArena.Empty();
    alphaUsedCount = 0;
}
