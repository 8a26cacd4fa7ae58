/*
 * Answers which display and texture formats and which shader levels an adapter's hardware device
 * supports, by asking the shared Direct3D object through CheckDeviceType, CheckDeviceFormat and
 * GetDeviceCaps. Each public probe returns 0 or false when that object is absent. Otherwise it
 * tries candidate formats in a fixed order of preference and returns the first one accepted. The
 * texture probes take the display format as input, so the display format has to be found first.
 */
#include "platform/video/video_probe.h"

#include "platform/d3d/d3d9.h"
#include "platform/video/video_setting.h"
#include "platform/win/msw_dll.h"

namespace {

// Every other display format counts as 16-bit.
bool isDisplayFormat32(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A2R10G10B10;
}

bool showsAs(uint32_t adapter, D3DFORMAT format, bool windowed)
{
    // The display and back-buffer format passed are the same, so only modes that need no
    // conversion qualify; windowed is passed as 1 or 0.
    return SUCCEEDED(kovMswD3D9->CheckDeviceType(adapter, D3DDEVTYPE_HAL, format, format, windowed ? 1 : 0));
}

// The first of two full-screen formats the adapter shows, or 0.
D3DFORMAT firstFullScreen(uint32_t adapter, D3DFORMAT preferred, D3DFORMAT otherwise)
{
    if (showsAs(adapter, preferred, false))
        return preferred;
    if (showsAs(adapter, otherwise, false))
        return otherwise;
    return D3DFMT_UNKNOWN;
}

bool takesTexture(uint32_t adapter, D3DFORMAT displayFormat, D3DFORMAT format)
{
    return SUCCEEDED(
        kovMswD3D9->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, displayFormat, 0, D3DRTYPE_TEXTURE, format));
}

bool capsOf(uint32_t adapter, D3DCAPS9& caps)
{
    return kovMswD3D9 && SUCCEEDED(kovMswD3D9->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps));
}

} // namespace

D3DFORMAT kovMswVideoFindDisplayFormat(int32_t colorKind, uint32_t adapter)
{
    if (!kovMswD3D9)
        return D3DFMT_UNKNOWN;
    switch (colorKind) {
    case KOV_MSW_VIDEO_FULLSCREEN_32:
        // 32-bit full screen prefers 10 bits per channel and falls back to 8 bits per channel.
        return firstFullScreen(adapter, D3DFMT_A2R10G10B10, D3DFMT_X8R8G8B8);
    case KOV_MSW_VIDEO_FULLSCREEN_16:
        return firstFullScreen(adapter, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5);
    // A window has to use what the desktop is showing, so only the current desktop format is
    // tried, this time as windowed.
    case KOV_MSW_VIDEO_WINDOW: {
        D3DDISPLAYMODE desktop{};
        if (FAILED(kovMswD3D9->GetAdapterDisplayMode(adapter, &desktop)))
            return D3DFMT_UNKNOWN;
        return showsAs(adapter, desktop.Format, true) ? desktop.Format : D3DFMT_UNKNOWN;
    }
    default:
        return D3DFMT_UNKNOWN;
    }
}

D3DFORMAT kovMswVideoFindColorTextureFormat(D3DFORMAT displayFormat, uint32_t adapter)
{
    if (!kovMswD3D9)
        return D3DFMT_UNKNOWN;
    // On a 32-bit display the 8-bit-per-channel alpha format is returned without asking the
    // adapter.
    if (isDisplayFormat32(displayFormat))
        return D3DFMT_A8R8G8B8;
    // On a 16-bit display R5G6B5 is tried first, then the formats with 1 and 4 bits of alpha; e.g.
    // an adapter that rejects R5G6B5 but takes A1R5G5B5 gets A1R5G5B5.
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4}) {
        if (takesTexture(adapter, displayFormat, format))
            return format;
    }
    return D3DFMT_UNKNOWN;
}

D3DFORMAT kovMswVideoFindAlphaTextureFormat(D3DFORMAT displayFormat, uint32_t adapter)
{
    if (!kovMswD3D9)
        return D3DFMT_UNKNOWN;
    // Unlike the colour probe, the single candidate is checked even on a 32-bit display.
    const D3DFORMAT format = isDisplayFormat32(displayFormat) ? D3DFMT_A8R8G8B8 : D3DFMT_A4R4G4B4;
    return takesTexture(adapter, displayFormat, format) ? format : D3DFMT_UNKNOWN;
}

bool kovMswVideoHasDxt(uint32_t adapter, D3DFORMAT displayFormat)
{
    // Either of the two block-compressed formats is enough.
    return kovMswD3D9
        && (takesTexture(adapter, displayFormat, D3DFMT_DXT1) || takesTexture(adapter, displayFormat, D3DFMT_DXT5));
}

bool kovMswVideoHasVertexShader(uint32_t adapter)
{
    D3DCAPS9 caps{};
    // Needs both the shader version and at least 16 streams; a missing Direct3D object or a failed
    // caps query gives false.
    return capsOf(adapter, caps) && caps.VertexShaderVersion >= D3DVS_VERSION(2, 0) && caps.MaxStreams >= 16;
}

bool kovMswVideoHasPixelShader(uint32_t adapter)
{
    D3DCAPS9 caps{};
    // A pixel shader samples its textures itself: the fixed-function blend
    // stages (four on the OpenGL back end) do not limit it.
    return capsOf(adapter, caps) && caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
}
