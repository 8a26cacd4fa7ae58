// Video device: its back buffer and depth surfaces, and the set-up that makes a new or reset device ready.

#include "platform/d3d/d3d9.h"
#include "platform/video/video.h"
#include "platform/video/video_registry.h"

namespace {

// Releases the held reference, if any, and nulls the pointer, so a second call does nothing.
void releaseSurface(IDirect3DSurface9*& surface)
{
    if (surface)
        surface->Release();
    surface = nullptr;
}

} // namespace

void _kovMswVideoReleaseSurfaces(KOVRA_MSW_VIDEO* video)
{
    releaseSurface(video->backBuffer);
    releaseSurface(video->depthSurface);
    for (KOVRA_LIST_NODE* node = video->extraDepths.head.next; node != &video->extraDepths.head; node = node->next)
        releaseSurface(static_cast<KOVRA_MSW_VIDEO_DEPTH*>(kovListElement(&video->extraDepths, node))->surface);
    // Forgetting what is bound makes the next back-buffer bind send both surfaces again.
    video->boundTarget = nullptr;
    video->boundDepth = nullptr;
}

bool _kovMswVideoAcquireSurfaces(KOVRA_MSW_VIDEO* video)
{
    // Releasing first keeps a repeated acquire, as on each reset, from leaking the previous
    // references.
    _kovMswVideoReleaseSurfaces(video);
    IDirect3DDevice9* device = video->device;
    // Render target 0 and the depth surface the device currently has become the back buffer and
    // depth surface; on failure, whatever was already got stays held until the next release.
    if (FAILED(device->GetRenderTarget(0, &video->backBuffer))
        || FAILED(device->GetDepthStencilSurface(&video->depthSurface)))
        return false;
    for (KOVRA_LIST_NODE* node = video->extraDepths.head.next; node != &video->extraDepths.head; node = node->next) {
        auto* depth = static_cast<KOVRA_MSW_VIDEO_DEPTH*>(kovListElement(&video->extraDepths, node));
        // Each extra depth surface is made again at its own size, in the presentation's depth
        // format and without multisampling.
        if (FAILED(device->CreateDepthStencilSurface(depth->width, depth->height,
                video->present.AutoDepthStencilFormat, D3DMULTISAMPLE_NONE, 0, 1, &depth->surface, nullptr)))
            return false;
    }
    return true;
}

bool _kovMswVideoBindBackBuffer(KOVRA_MSW_VIDEO* video)
{
    IDirect3DDevice9* device = video->device;
    // Each surface is compared with the bound pointer so an unchanged one is not sent again; the
    // viewport is reset to the full back buffer only when the target changes.
    if (video->backBuffer != video->boundTarget) {
        if (FAILED(device->SetRenderTarget(0, video->backBuffer)))
            return false;
        video->boundTarget = video->backBuffer;
        const D3DVIEWPORT9 viewport{0, 0, video->present.BackBufferWidth, video->present.BackBufferHeight, 0.0f, 1.0f};
        if (FAILED(device->SetViewport(&viewport)))
            return false;
    }
    if (video->depthSurface != video->boundDepth) {
        if (FAILED(device->SetDepthStencilSurface(video->depthSurface)))
            return false;
        video->boundDepth = video->depthSurface;
    }
    return true;
}

bool _kovMswVideoSetup(KOVRA_MSW_VIDEO* video)
{
    // The steps run in order: evict managed resources, send the whole state cache, acquire
    // surfaces, remake lost render targets, then bind the back buffer; the first failing step
    // stops the rest.
    if (FAILED(video->device->EvictManagedResources()))
        return false;
    _kovMswVideoStateApplyAll(video);
    return _kovMswVideoAcquireSurfaces(video) && _kovMswVideoTextureOnReset(video)
        && _kovMswVideoBindBackBuffer(video);
}
