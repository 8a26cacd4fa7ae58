// Video device: freeing a texture record, the textures still held at the device's end, and targets remade on a reset.

#include <cstdlib>

#include "base/kov/kovhash.h"
#include "base/kov/kovreport.h"
#include "platform/d3d/d3d9.h"
#include "platform/video/video.h"
#include "platform/video/video_registry.h"

void _kovMswVideoTextureRefFree(void*, void* reference)
{
    // Release step of a texture's reference list: returns the record to its pool.
    kovPoolFree(&kovMswVideoTextureRefPool, reference);
}

void _kovMswVideoTextureDestroy(void*, void* record)
{
    auto* texture = static_cast<KOVRA_MSW_TEXTURE*>(record);
    // The name is the hash key, so it leaves the device's name hash before its memory is freed; an
    // unnamed texture is not looked up.
    if (texture->name) {
        kovHashRemove(&texture->video->textureNames, texture->name);
        std::free(texture->name);
    }
    if (texture->textures) {
        // The tile count is computed in size_t so a large grid, e.g. 70000 × 70000, does not wrap
        // in 32 bits; null tiles are skipped.
        const size_t count = size_t{texture->countX} * texture->countY;
        for (size_t i = 0; i < count; ++i) {
            if (texture->textures[i])
                texture->textures[i]->Release();
        }
        std::free(texture->textures);
    }
    // Any references still listed are dropped before the record itself goes back to the pool.
    kovListRemoveAll(&texture->references);
    kovPoolFree(&kovMswVideoTexturePool, texture);
}

void _kovMswVideoTextureRelease(KOVRA_MSW_TEXTURE_REF* reference)
{
    KOVRA_MSW_TEXTURE* texture = reference->texture;
    // The reference is unlinked first, so the count reaches 0 only on the last one; with two
    // references, the first call leaves count 1 and the texture still listed.
    kovListRemove(&texture->references, &reference->link);
    if (texture->references.count == 0)
        kovListRemove(&texture->video->textures, &texture->link);
}

void _kovMswVideoTextureDestroyAll(KOVRA_MSW_VIDEO* video)
{
    KOVRA_LIST_NODE* node = video->textures.head.next;
    while (node != &video->textures.head) {
        // The last drop destroys the texture and unlinks it from this list.
        KOVRA_LIST_NODE* next = node->next;
        auto* texture = static_cast<KOVRA_MSW_TEXTURE*>(kovListElement(&video->textures, node));
        // The count is read once and the first reference is taken each time, because every release
        // removes the list's first element; each forced release writes one debug line naming the
        // texture.
        for (size_t held = texture->references.count; held > 0; --held) {
            kovReport(KOV_REPORT_DEBUG, u"Debug: [%s] force destroy(%ls)", "_kovMswVideoTextureDestroyAll",
                texture->name ? texture->name : u"no name");
            auto* reference = static_cast<KOVRA_MSW_TEXTURE_REF*>(
                kovListElement(&texture->references, texture->references.head.next));
            _kovMswVideoTextureRelease(reference);
        }
        node = next;
    }
}

bool _kovMswVideoTextureOnReset(KOVRA_MSW_VIDEO* video)
{
    for (KOVRA_LIST_NODE* node = video->textures.head.next; node != &video->textures.head; node = node->next) {
        auto* texture = static_cast<KOVRA_MSW_TEXTURE*>(kovListElement(&video->textures, node));
        // Only render targets with at least one tile whose first tile is gone are made again; all
        // others are left as they are.
        if (texture->kind != KOV_MSW_TEXTURE_RENDER_TARGET || !texture->textures || texture->countX == 0
            || texture->countY == 0 || texture->textures[0])
            continue;
        // The flag is set before creation, so it stays set even when the creation fails.
        texture->flags |= KOV_MSW_TEXTURE_RESTORED;
        // One level at the texture's full size, in the back buffer's format and the default pool;
        // only the first tile is made again, and the first failure stops the loop, leaving later
        // targets as they were.
        if (FAILED(video->device->CreateTexture(texture->width, texture->height, 1, D3DUSAGE_RENDERTARGET,
                video->present.BackBufferFormat, D3DPOOL_DEFAULT, &texture->textures[0], nullptr))) {
            kovReport(KOV_REPORT_DEBUG, u"Debug: [%s] can't restore", "_kovMswVideoTextureOnReset");
            return false;
        }
    }
    return true;
}
