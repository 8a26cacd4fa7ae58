// Video device: its creation (formats, present parameters, device, declarations, shaders) and destruction.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/kov/kovreport.h"
#include "platform/d3d/d3d9.h"
#include "platform/video/video.h"
#include "platform/video/video_declarations.h"
#include "platform/video/video_log.h"
#include "platform/video/video_probe.h"
#include "platform/msw/msw.h"
#include "platform/video/video_registry.h"
#include "platform/win/msw_dll.h"

namespace {

constexpr const char* kTag = "kovMswVideoCreate";

// What a null setting stands for: a valid window of the focus window's size
// on adapter 0.
constexpr KOVRA_MSW_VIDEO_SETTING kWindowSetting = {KOV_MSW_VIDEO_VALID, 0, {KOV_MSW_VIDEO_WINDOW, 0, 0, 0}};

void initRegistries(KOVRA_MSW_VIDEO* video)
{
    // Every list and hash is set up before any creation step, so kovMswVideoDestroy can run on a
    // record however far build got. Each list is given its node offset and its destroy callback.
    kovListInit(&video->fonts, offsetof(KOVRA_MSW_FONT, link), _kovMswVideoFontFree, nullptr);
    kovListInit(&video->extraDepths, offsetof(KOVRA_MSW_VIDEO_DEPTH, link), kovFree, nullptr);
    kovListInit(&video->textures, offsetof(KOVRA_MSW_TEXTURE, link), _kovMswVideoTextureDestroy, nullptr);
    kovHashInit(&video->textureNames, 128, kovHashString, kovHashStringEqual, nullptr, nullptr, nullptr);
    kovListInit(&video->wipes, offsetof(KOVRA_MSW_WIPE, link), _kovMswVideoWipeDestroy, nullptr);
    kovHashInit(&video->wipeNames, 128, kovHashString, kovHashStringEqual, nullptr, nullptr, nullptr);
    for (uint32_t i = 0; i < KOV_MSW_VIDEO_BUFCACHES; ++i) {
        // Each buffer-cache list gets its own pool as context, which _kovMswVideoBufcacheDestroy
        // frees records into.
        kovListInit(&video->bufcaches[i], offsetof(KOVRA_MSW_BUFCACHE, link), _kovMswVideoBufcacheDestroy,
            &kovMswVideoBufcachePools[i]);
    }
    _kovMswVideoShaderClear(video);
}

// The back-buffer size: a window's client area (each side at least 1), or
// the mode's size in full screen.
void chooseSize(KOVRA_MSW_VIDEO* video, const KOVRA_MSW_VIDEO_SETTING& setting)
{
    D3DPRESENT_PARAMETERS& present = video->present;
    // Only KOV_MSW_VIDEO_WINDOW as colour kind means windowed; any other kind takes the mode's
    // width and height.
    present.Windowed = setting.mode.colorKind == KOV_MSW_VIDEO_WINDOW ? 1 : 0;
    if (!present.Windowed) {
        present.BackBufferWidth = setting.mode.width;
        present.BackBufferHeight = setting.mode.height;
        return;
    }
    RECT client{};
    GetClientRect(video->window, &client);
    // A zero-sized client area is clamped, so a 0x0 client gives a 1x1 back buffer.
    present.BackBufferWidth = static_cast<uint32_t>(std::max(client.right, 1));
    present.BackBufferHeight = static_cast<uint32_t>(std::max(client.bottom, 1));
}

void completePresent(KOVRA_MSW_VIDEO* video, const KOVRA_MSW_VIDEO_SETTING& setting, D3DFORMAT display,
    D3DFORMAT depth)
{
    D3DPRESENT_PARAMETERS& present = video->present;
    present.BackBufferFormat = display;
    present.BackBufferCount = 1;
    present.MultiSampleType = D3DMULTISAMPLE_NONE;
    present.MultiSampleQuality = 0;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // With no device window, Direct3D presents to the focus window given to CreateDevice.
    present.hDeviceWindow = nullptr;
    present.EnableAutoDepthStencil = 1;
    present.AutoDepthStencilFormat = depth;
    present.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    present.FullScreen_RefreshRateInHz = 0;
    // KOV_MSW_VIDEO_NO_FLIP presents immediately instead of waiting for the default interval.
    present.PresentationInterval =
        setting.flags & KOV_MSW_VIDEO_NO_FLIP ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_DEFAULT;
}

bool takesTexture(const KOVRA_MSW_VIDEO* video, D3DFORMAT display, D3DFORMAT format)
{
    return SUCCEEDED(
        kovMswD3D9->CheckDeviceFormat(video->adapter, D3DDEVTYPE_HAL, display, 0, D3DRTYPE_TEXTURE, format));
}

bool createDeclarations(KOVRA_MSW_VIDEO* video)
{
    for (uint32_t i = 0; i < KOV_MSW_VIDEO_DECLARATIONS; ++i) {
        const std::vector<D3DVERTEXELEMENT9> elements = kovMswVideoDeclarationElements(i);
        if (FAILED(video->device->CreateVertexDeclaration(elements.data(), &video->declarations[i])))
            return false;
    }
    return true;
}

// The creation steps; null with the message of the step that failed.
const char16_t* build(KOVRA_MSW_VIDEO* video, const KOVRA_MSW_VIDEO_SETTING& setting)
{
    // Steps run in order and stop at the first failure; the returned message's %s is filled with
    // kTag by the caller.
    if (!(setting.flags & KOV_MSW_VIDEO_VALID))
        return u"Warning: [%s] 有効なビデオ作成情報が指定されていません";
    if (!kovMswD3D9)
        return u"Warning: [%s] 有効なDirect3D9が見つかりません";
    video->adapter = setting.adapter;
    chooseSize(video, setting);

    // The display format comes first because the depth format, both texture formats and the DXT
    // checks are all tested against it.
    const D3DFORMAT display = kovMswVideoFindDisplayFormat(setting.mode.colorKind, video->adapter);
    if (display == D3DFMT_UNKNOWN)
        return u"Warning: [%s] 有効なレンダリングフォーマットが見つかりません";
    const D3DFORMAT depth = _kovMswVideoFindDepthFormat(display, video->adapter);
    if (depth == D3DFMT_UNKNOWN)
        return u"Warning: [%s] 有効な深度フォーマットが見つかりません";
    completePresent(video, setting, display, depth);

    if (FAILED(kovMswD3D9->GetDeviceCaps(video->adapter, D3DDEVTYPE_HAL, &video->caps)))
        return u"Warning: [%s] デバイス性能の取得に失敗しました";
    const bool pixelShader = kovMswVideoHasPixelShader(video->adapter);
    // Compatible rendering is forced when the setting asks for it or when the adapter has no pixel
    // shader.
    if ((setting.flags & KOV_MSW_VIDEO_COMPATIBLE) || !pixelShader)
        video->flags |= KOV_MSW_VIDEO_COMPATIBLE_RENDERING;

    video->colorTextureFormat = kovMswVideoFindColorTextureFormat(display, video->adapter);
    if (video->colorTextureFormat == D3DFMT_UNKNOWN)
        return u"Warning: [%s] 有効なアルファなしテクスチャフォーマットが見つかりません";
    video->alphaTextureFormat = kovMswVideoFindAlphaTextureFormat(display, video->adapter);
    if (video->alphaTextureFormat == D3DFMT_UNKNOWN)
        return u"Warning: [%s] 有効なアルファありテクスチャフォーマットが見つかりません";

    // DXT formats are probed only when compression is requested and textures need not be square;
    // each is enabled separately.
    if ((setting.flags & KOV_MSW_VIDEO_TEXTURE_COMPRESSION) && !(video->caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)) {
        if (takesTexture(video, display, D3DFMT_DXT1))
            video->flags |= KOV_MSW_VIDEO_DXT1;
        if (takesTexture(video, display, D3DFMT_DXT5))
            video->flags |= KOV_MSW_VIDEO_DXT5;
    }

    const bool vertexShader = kovMswVideoHasVertexShader(video->adapter);
    // Without vertex shader support the device falls back to software vertex processing instead of
    // a hardware pure device.
    const uint32_t behaviour = vertexShader ? D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE
                                            : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (FAILED(kovMswD3D9->CreateDevice(
            video->adapter, D3DDEVTYPE_HAL, video->window, behaviour, &video->present, &video->device)))
        return u"Warning: [%s] デバイスの作成に失敗しました";
    // Set-up, declarations and shaders all need the device, so they run only after CreateDevice
    // succeeds.
    if (!_kovMswVideoSetup(video))
        return u"Warning: [%s] デバイスの初期化に失敗しました";
    if (!createDeclarations(video))
        return u"Warning: [%s] 頂点宣言の作成に失敗しました";
    if (!_kovMswVideoShaderCreateDevice(video))
        return u"Warning: [%s] シェーダの作成に失敗しました";

    _kovMswVideoLogDevice(video, vertexShader, pixelShader);
    return nullptr;
}

} // namespace

KOVRA_MSW_VIDEO* kovMswVideoCreate(HWND window, const KOVRA_MSW_VIDEO_SETTING* setting)
{
    // calloc zeroes the record, so any part build never reached is a null pointer that destroy
    // skips.
    auto* video = kovCheckAlloc(static_cast<KOVRA_MSW_VIDEO*>(std::calloc(1, sizeof(KOVRA_MSW_VIDEO))));
    video->window = window;
    _kovMswVideoStateInit(video);
    initRegistries(video);

    // A null setting stands for kWindowSetting; on failure exactly one warning is reported and the
    // partial record is destroyed.
    if (const char16_t* failure = build(video, setting ? *setting : kWindowSetting)) {
        kovReport(KOV_REPORT_WARNING, failure, kTag);
        kovMswVideoDestroy(video);
        return nullptr;
    }
    return video;
}

void kovMswVideoDestroy(KOVRA_MSW_VIDEO* video)
{
    if (!video)
        return;
    // Device resources go first and the device itself last, so every resource is released while
    // its device still exists.
    _kovMswVideoShaderDestroyDevice(video);
    _kovMswVideoBufcacheDestroyAll(video);
    for (KOVRA_LIST& list : video->bufcaches)
        kovListRemoveAll(&list);
    // Each list is emptied before its name hash goes: destroying a record
    // that is still listed removes its name from the hash.
    _kovMswVideoWipeDestroyAll(video);
    kovListRemoveAll(&video->wipes);
    kovHashDestroy(&video->wipeNames);
    _kovMswVideoTextureDestroyAll(video);
    kovListRemoveAll(&video->textures);
    kovHashDestroy(&video->textureNames);
    _kovMswVideoFontDestroyAll(video);
    kovListRemoveAll(&video->fonts);
    _kovMswVideoStateClearLists(video);
    // The surfaces are released before the extra-depth list is emptied, because releasing walks
    // that list.
    _kovMswVideoReleaseSurfaces(video);
    kovListRemoveAll(&video->extraDepths);
    for (IDirect3DVertexDeclaration9* declaration : video->declarations) {
        if (declaration)
            declaration->Release();
    }
    if (video->device)
        video->device->Release();
    std::free(video);
}
