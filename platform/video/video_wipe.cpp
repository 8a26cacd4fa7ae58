// Video device: freeing a wipe record, and every wipe still held at the device's end.

#include <cstdlib>

#include "base/kov/kovhash.h"
#include "base/kov/kovreport.h"
#include "platform/video/video.h"
#include "platform/video/video_registry.h"

void _kovMswVideoWipeRefFree(void*, void* reference)
{
    // Release step of a wipe's reference list: returns the record to its pool.
    kovPoolFree(&kovMswVideoWipeRefPool, reference);
}

void _kovMswVideoWipeDestroy(void*, void* record)
{
    auto* wipe = static_cast<KOVRA_MSW_WIPE*>(record);
    // The name leaves the name hash, where it is the key, before its memory is freed.
    if (wipe->name) {
        kovHashRemove(&wipe->video->wipeNames, wipe->name);
        std::free(wipe->name);
    }
    kovListRemoveAll(&wipe->references);
    // The wipe's data block is freed along with the record; free accepts null.
    std::free(wipe->data);
    kovPoolFree(&kovMswVideoWipePool, wipe);
}

void _kovMswVideoWipeRelease(KOVRA_MSW_WIPE_REF* reference)
{
    KOVRA_MSW_WIPE* wipe = reference->wipe;
    // With two references, the first call leaves the count at 1 and the wipe still listed; the
    // second unlinks it from the device's wipes.
    kovListRemove(&wipe->references, &reference->link);
    if (wipe->references.count == 0)
        kovListRemove(&wipe->video->wipes, &wipe->link);
}

void _kovMswVideoWipeDestroyAll(KOVRA_MSW_VIDEO* video)
{
    KOVRA_LIST_NODE* node = video->wipes.head.next;
    while (node != &video->wipes.head) {
        // The last drop destroys the wipe and unlinks it from this list.
        KOVRA_LIST_NODE* next = node->next;
        auto* wipe = static_cast<KOVRA_MSW_WIPE*>(kovListElement(&video->wipes, node));
        // The count is read once and the list's first reference is released each time, since each
        // release removes the first element; each forced release logs the wipe's name.
        for (size_t held = wipe->references.count; held > 0; --held) {
            kovReport(KOV_REPORT_DEBUG, u"Debug: [%s] force destroy(%ls)", "_kovMswVideoWipeDestroyAll",
                wipe->name ? wipe->name : u"no name");
            auto* reference =
                static_cast<KOVRA_MSW_WIPE_REF*>(kovListElement(&wipe->references, wipe->references.head.next));
            _kovMswVideoWipeRelease(reference);
        }
        node = next;
    }
}
