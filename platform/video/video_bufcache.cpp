// Video device: freeing a buffer cache, and every buffer cache still held at the device's end.

#include "base/kov/kovreport.h"
#include "platform/d3d/d3d9.h"
#include "platform/video/video.h"
#include "platform/video/video_registry.h"

// This is the destroy callback of each buffer-cache list. It releases the cache's buffer when
// there is one, then returns the record to the pool passed as the list's context.
void _kovMswVideoBufcacheDestroy(void* pool, void* record)
{
    auto* cache = static_cast<KOVRA_MSW_BUFCACHE*>(record);
    if (cache->buffer)
        cache->buffer->Release();
    kovPoolFree(static_cast<KOVRA_POOL*>(pool), cache);
}

void _kovMswVideoBufcacheDestroyAll(KOVRA_MSW_VIDEO* video)
{
    static constexpr const char16_t* kForceDestroy[KOV_MSW_VIDEO_BUFCACHES] = {
        u"Debug: [%s] force destroy vertex coord",
        u"Debug: [%s] force destroy vertex blend",
        u"Debug: [%s] force destroy vertex color",
        u"Debug: [%s] force destroy vertex texcoord",
        u"Debug: [%s] force destroy index",
    };
    for (uint32_t i = 0; i < KOV_MSW_VIDEO_BUFCACHES; ++i) {
        KOVRA_LIST& list = video->bufcaches[i];
        // One debug line is reported for each record still listed, and the head is removed until
        // the list's count reaches 0.
        while (list.count != 0) {
            kovReport(KOV_REPORT_DEBUG, kForceDestroy[i], "_kovMswVideoBufcacheDestroyAll");
            kovListRemove(&list, list.head.next);
        }
    }
}
