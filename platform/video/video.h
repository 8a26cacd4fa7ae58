#pragma once

#include <cstdint>

#include "base/kov/kovhash.h"
#include "base/kov/kovlist.h"
#include "platform/d3d/d3d9_caps.h"
#include "platform/d3d/d3d9_device_types.h"
#include "platform/video/video_setting.h"
#include "platform/video/video_state.h"

class ID3DXConstantTable;
class IDirect3DDevice9;
class IDirect3DPixelShader9;
class IDirect3DSurface9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;

// The framework's own Direct3D device: formats chosen for an adapter and a
// colour kind, a fixed multi-stream vertex layout, the state cache, the
// registries of its drawing resources and a colour-only shader pair. The
// main window makes it when its descriptor allows; the game never does, as
// it builds a device of its own. Main thread only.

// Bits of KOVRA_MSW_VIDEO::flags.
inline constexpr uint32_t KOV_MSW_VIDEO_DXT1 = 0x1;
inline constexpr uint32_t KOV_MSW_VIDEO_DXT5 = 0x2;
inline constexpr uint32_t KOV_MSW_VIDEO_COMPATIBLE_RENDERING = 0x4;

// The vertex declarations differ only in stream 2 (skinning): none, bone
// indices, then one to three blend weights before them.
inline constexpr uint32_t KOV_MSW_VIDEO_DECLARATIONS = 5;
inline constexpr uint32_t KOV_MSW_VIDEO_BUFCACHES = 5;

// Buffer caches, in the order the device keeps and destroys them.
enum : uint32_t {
    KOV_MSW_VIDEO_BUFCACHE_VERTEX_COORD,
    KOV_MSW_VIDEO_BUFCACHE_VERTEX_BLEND,
    KOV_MSW_VIDEO_BUFCACHE_VERTEX_COLOR,
    KOV_MSW_VIDEO_BUFCACHE_VERTEX_TEXCOORD,
    KOV_MSW_VIDEO_BUFCACHE_INDEX,
};

// A depth-stencil surface of a size of its own, beside the automatic one.
struct KOVRA_MSW_VIDEO_DEPTH {
    KOVRA_LIST_NODE link;
    IDirect3DSurface9* surface;
    uint32_t width;
    uint32_t height;
};

struct KOVRA_MSW_VIDEO_SHADERS {
    IDirect3DVertexShader9* vertexShader;
    ID3DXConstantTable* vertexConstants;
    IDirect3DPixelShader9* pixelShader;
    ID3DXConstantTable* pixelConstants;
    KOVRA_LIST list;
};

struct KOVRA_MSW_VIDEO {
    uint32_t flags;
    IDirect3DDevice9* device;
    IDirect3DVertexDeclaration9* declarations[KOV_MSW_VIDEO_DECLARATIONS];
    KOVRA_MSW_VIDEO_STATE state;
    KOVRA_LIST fonts;
    HWND window;
    uint32_t adapter;
    D3DPRESENT_PARAMETERS present;
    D3DCAPS9 caps;
    D3DFORMAT colorTextureFormat;
    D3DFORMAT alphaTextureFormat;
    IDirect3DSurface9* backBuffer;
    IDirect3DSurface9* boundTarget;
    IDirect3DSurface9* depthSurface;
    IDirect3DSurface9* boundDepth;
    KOVRA_LIST extraDepths;
    KOVRA_LIST textures;
    KOVRA_HASH textureNames;
    KOVRA_LIST wipes;
    KOVRA_HASH wipeNames;
    KOVRA_LIST bufcaches[KOV_MSW_VIDEO_BUFCACHES];
    KOVRA_MSW_VIDEO_SHADERS shaders;
};

// Creates the device on a focus window from the settings (null: a valid
// window of the window's size on adapter 0). Either everything is made or
// one warning is reported, nothing is left behind and the result is null.
KOVRA_MSW_VIDEO* kovMswVideoCreate(HWND window, const KOVRA_MSW_VIDEO_SETTING* setting);
// Destroys everything the record holds, however far creation got, and
// frees it.
void kovMswVideoDestroy(KOVRA_MSW_VIDEO* video);

// The first depth format an adapter offers with a display format, or 0.
D3DFORMAT _kovMswVideoFindDepthFormat(D3DFORMAT displayFormat, uint32_t adapter);
// The log's name of a format; "UNKNOWN" for formats it does not name.
const char16_t* _kovMswVideoGetFormatName(D3DFORMAT format);

// Device set-up, right after the device is made: evicts managed resources,
// sends the state cache, acquires the surfaces, restores render targets and
// binds the back buffer. True when every step succeeds.
bool _kovMswVideoSetup(KOVRA_MSW_VIDEO* video);
// Releases the back buffer, the depth surface and every extra depth surface,
// and forgets what is bound.
void _kovMswVideoReleaseSurfaces(KOVRA_MSW_VIDEO* video);
// Takes the back buffer and the depth surface and makes every extra depth
// surface; the first failure leaves its entry empty and gives false.
bool _kovMswVideoAcquireSurfaces(KOVRA_MSW_VIDEO* video);
// Binds the back buffer (with a viewport over it) and the depth surface
// where they are not bound yet.
bool _kovMswVideoBindBackBuffer(KOVRA_MSW_VIDEO* video);
// Sets up the shader section: no shaders, an empty shader list.
void _kovMswVideoShaderClear(KOVRA_MSW_VIDEO* video);
// Makes the built-in colour-only shader pair and their constant tables.
bool _kovMswVideoShaderCreateDevice(KOVRA_MSW_VIDEO* video);
