// Video device: the depth format that goes with a display format, and the names of formats for the log.

#include "platform/d3d/d3d9.h"
#include "platform/video/video.h"
#include "platform/win/msw_dll.h"

D3DFORMAT _kovMswVideoFindDepthFormat(D3DFORMAT displayFormat, uint32_t adapter)
{
    // Without Direct3D no format is probed.
    if (!kovMswD3D9)
        return D3DFMT_UNKNOWN;
    // Candidates are tried deepest first; a format wins only if it works as a depth-stencil
    // surface and matches the display format used as both adapter and render-target format.
    for (D3DFORMAT format : {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24X8, D3DFMT_D16}) {
        if (SUCCEEDED(kovMswD3D9->CheckDeviceFormat(
                adapter, D3DDEVTYPE_HAL, displayFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format))
            && SUCCEEDED(
                kovMswD3D9->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, displayFormat, displayFormat, format)))
            return format;
    }
    return D3DFMT_UNKNOWN;
}

// The names cover the display, depth, texture and DXT formats the device picks and logs; any other
// format logs as UNKNOWN.
const char16_t* _kovMswVideoGetFormatName(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: return u"A8R8G8B8";
    case D3DFMT_X8R8G8B8: return u"X8R8G8B8";
    case D3DFMT_R5G6B5: return u"R5G6B5";
    case D3DFMT_X1R5G5B5: return u"X1R5G5B5";
    case D3DFMT_A1R5G5B5: return u"A1R5G5B5";
    case D3DFMT_A4R4G4B4: return u"A4R4G4B4";
    case D3DFMT_A2R10G10B10: return u"A2R10G10B10";
    case D3DFMT_D32: return u"D32";
    case D3DFMT_D24S8: return u"D24S8";
    case D3DFMT_D24X8: return u"D24X8";
    case D3DFMT_D24X4S4: return u"D24X4S4";
    case D3DFMT_D16: return u"D16";
    case D3DFMT_DXT1: return u"DXT1";
    case D3DFMT_DXT5: return u"DXT5";
    default: return u"UNKNOWN";
    }
}
