// A sprite renderer: its rects in their levels.

#include "game/sprite/sprite_manager.h"
#include "game/sprite/sprite_objects.h"

#include "game/script/script_report.h"

#include <cstddef>
#include <new>

namespace {

// Rect blocks are taken from the pool in chunks of this many.
constexpr size_t kRectsPerChunk = 64;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

} // namespace

// halfPixel is half a screen pixel expressed in renderer units. Example: a 640-wide renderer on a
// 1280-wide screen gives 0.25. rebuild subtracts it from every corner.
SpriteRenderer::SpriteRenderer(SpriteManager& owner, uint32_t count, int32_t rendererWidth, int32_t rendererHeight,
                               float screenWidth, float screenHeight)
    : manager(&owner), width(rendererWidth), height(rendererHeight), levelCount(count),
      levels(std::make_unique<Level[]>(count)), pool(kovPoolMake(sizeof(SpriteRect), kRectsPerChunk)),
      halfPixelX(0.5f * static_cast<float>(rendererWidth) / screenWidth),
      halfPixelY(0.5f * static_cast<float>(rendererHeight) / screenHeight)
{
    for (uint32_t level = 0; level < count; ++level)
        kovListInit(&levels[level].rects, offsetof(SpriteRect, link), nullptr, nullptr);
    // The handle is registered last, once the levels are initialised.
    handle = spriteHandleAdd(SpriteKind::Renderer, this);
}

SpriteRenderer::~SpriteRenderer()
{
    // Each destroyRect removes the head rect of the first non-empty level. When a level empties,
    // unlink advances firstLevel, so the loop ends once every level is empty.
    while (firstLevel >= 0) {
        KOVRA_LIST& rects = levels[firstLevel].rects;
        destroyRect(static_cast<SpriteRect*>(kovListElement(&rects, rects.head.next)));
    }
    kovPoolTerm(&pool);
    spriteHandleRemove(handle);
}

SpriteRect* SpriteRenderer::createRect(SpriteHandle image)
{
    // Placement-new into a pool block. Value-initialisation zeroes every field before the defaults
    // below are set.
    auto* rect = new (kovPoolAlloc(&pool)) SpriteRect{};
    rect->owner = this;
    rect->image = image;
    rect->level = -1;
    rect->flags = SPRITE_RECT_ENABLED | SPRITE_RECT_REBUILD_GEOMETRY | SPRITE_RECT_REBUILD_MAP;
    for (L3D_RENDERER_VERTEX& vertex : rect->vertices)
        vertex.color = kOpaqueWhite;
    rect->handle = spriteHandleAdd(SpriteKind::Rect, rect);
    return rect;
}

void SpriteRenderer::destroyRect(SpriteRect* rect)
{
    // A rect of another renderer, or one already destroyed (null owner), is ignored, so a second
    // destroy does nothing.
    if (rect->owner != this)
        return;
    unlink(rect);
    spriteHandleRemove(rect->handle);
    rect->owner = nullptr;
    kovPoolFree(&pool, rect);
}

void SpriteRenderer::link(SpriteRect* rect, int32_t level)
{
    if (level < 0 || static_cast<uint32_t>(level) >= levelCount) {
        scriptReportIndexOutOfRange(level);
        return;
    }
    // Unlinking first means a rect that was alone in `level` empties it and is then linked again.
    // The level chain stays consistent even when the level does not change.
    unlink(rect);
    Level& target = levels[level];
    if (target.rects.count == 0) {
        // An empty level joins the chain after the nearest lower non-empty level. Example: with
        // levels 2 and 7 in use, linking into 5 finds lower 2 and higher 7, and splices 5 between
        // them.
        int32_t lower = level - 1;
        while (lower >= 0 && levels[lower].rects.count == 0)
            --lower;
        const int32_t higher = lower >= 0 ? levels[lower].next : firstLevel;
        target.previous = lower;
        target.next = higher;
        if (lower >= 0)
            levels[lower].next = level;
        else
            firstLevel = level;
        if (higher >= 0)
            levels[higher].previous = level;
    }
    kovListAddTail(&target.rects, &rect->link);
    rect->level = level;
}

void SpriteRenderer::unlink(SpriteRect* rect)
{
    if (rect->level < 0)
        return;
    Level& old = levels[rect->level];
    kovListRemove(&old.rects, &rect->link);
    // When the last rect leaves, the level is taken out of the chain and its links are reset to
    // -1.
    if (old.rects.count == 0) {
        if (old.previous >= 0)
            levels[old.previous].next = old.next;
        else
            firstLevel = old.next;
        if (old.next >= 0)
            levels[old.next].previous = old.previous;
        old.previous = -1;
        old.next = -1;
    }
    rect->level = -1;
}

void SpriteRenderer::destroy()
{
    manager->remove(this);
}
