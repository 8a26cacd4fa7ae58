#include "game/system/system_device.h"

#include "game/system/system.h"

#include "game/config/config.h"
#include "game/report/game_report.h"
#include "game/run/run_globals.h"

#include "base/dbtl/ddata.h"
#include "base/pack/lfm.h"
#include "platform/msw/main_window.h"
#include "model/se/l3d_se_manager.h"
#include "render/device/l3dadapter.h"
#include "render/renderer/l3d_renderer.h"
#include "sound/bgm_player.h"

namespace {

constexpr uint32_t FULL_SCREEN_32_BITS = 32;
constexpr uint32_t FULL_SCREEN_16_BITS = 16;

[[noreturn]] void conversionFailed(const char16_t* format)
{
    gameFatal(format, "System::init");
}

} // namespace

uint32_t systemAdapterIndex(uint32_t ordinal)
{
    IDirect3D9* direct3d = l3dGetDirect3D();
    D3DADAPTER_IDENTIFIER9 wanted{};
    if (!direct3d || FAILED(direct3d->GetAdapterIdentifier(ordinal, 0, &wanted)))
        conversionFailed(u"Error: [%s] 内部エラー(MSW->ZQ 3D変換 0)");
    uint32_t sameBefore = 0;
    for (uint32_t other = 0; other < ordinal; ++other) {
        D3DADAPTER_IDENTIFIER9 identifier{};
        if (SUCCEEDED(direct3d->GetAdapterIdentifier(other, 0, &identifier))
            && identifier.DeviceIdentifier == wanted.DeviceIdentifier)
            ++sameBefore;
    }
    const L3D_ADAPTERTABLE* table = l3dGetAdapterTable().Get();
    for (uint32_t index = 0; table && index < table->count; ++index) {
        if (table->adapters.Get()[index].identifier.DeviceIdentifier != wanted.DeviceIdentifier)
            continue;
        if (sameBefore == 0)
            return index;
        --sameBefore;
    }
    conversionFailed(u"Error: [%s] 内部エラー(MSW->ZQ 3D変換 0)");
}

void systemCreateDevice(L3DDevice& device, HWND window, const KOVRA_MSW_VIDEO_SETTING& video)
{
    const uint32_t adapter = systemAdapterIndex(video.adapter);
    uint32_t bits = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = L3D_CREATE_ALLOW_MIPMAP;
    switch (video.mode.colorKind) {
    case KOV_MSW_VIDEO_FULLSCREEN_32:
        bits = FULL_SCREEN_32_BITS;
        width = video.mode.width;
        height = video.mode.height;
        break;
    case KOV_MSW_VIDEO_FULLSCREEN_16:
        bits = FULL_SCREEN_16_BITS;
        width = video.mode.width;
        height = video.mode.height;
        break;
    case KOV_MSW_VIDEO_WINDOW:
        flags |= L3D_CREATE_PREFER_WINDOW;
        break;
    default:
        conversionFailed(u"Error: [%s] 内部エラー(MSW->ZQ 3D変換 1)");
    }
    if (video.flags & KOV_MSW_VIDEO_TEXTURE_COMPRESSION)
        flags |= L3D_CREATE_ALLOW_DXT;
    device.Create(window, adapter, bits, width, height, flags);
}

void System::createDevice()
{
    systemCreateDevice(device_, window_->hwnd, config_->video);
}

void System::resetRenderer()
{
    if (music_)
        music_->stopAll();
    renderer_.Release();
    renderer_.Create();
    dbtl::DData shaders;
    lfmOpenPackData(packNumber, shaders, "sys/renderer.csa");
    renderer_->Create(dbtl::rcptr<L3DDevice>::Unowned(&device_), dbtl::rcptr<dbtl::DsndManager>::Unowned(&sound_),
                      shaders);
    if (LSeManager* sounds = l3dGetSeManager(*renderer_)) {
        sounds->_ReserveTypeSetting();
        for (uint32_t type = 0; type < SE_TYPE_COUNT; ++type)
            sounds->configureTypeSetting(type, seVolume_[type]);
    }
}
