// Making the device: the window or full-screen mode and the Direct3D device on it.
#include "render/device/l3ddevice.h"

#include "base/lerr/lerr.h"
#include "platform/msw/msw.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3dformat.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMixedBehaviour = D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
constexpr std::uint32_t kSoftwareBehaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;

} // namespace

// Both sizes are clamped to at least 1, so a client area of zero width or height still yields a
// 1-pixel back buffer or viewport rather than a zero size.
void L3DDevice::_ClientSize(std::uint32_t& width, std::uint32_t& height) const
{
    RECT rect{};
    GetClientRect(window, &rect);
    width = static_cast<std::uint32_t>(std::max(rect.right - rect.left, 1));
    height = static_cast<std::uint32_t>(std::max(rect.bottom - rect.top, 1));
}

// Fatal if a device already exists or the adapter index is unknown. The order matters: both modes
// are prepared first and decide the capability bits, `_CreateD3DDevice` then fixes `windowed`,
// which `_CreateTextureManager` reads, and `_InitState` needs the device to send states to.
void L3DDevice::Create(HWND focusWindow, std::uint32_t adapterIndex, std::uint32_t wantedBits, std::uint32_t width,
                       std::uint32_t height, std::uint32_t flags)
{
    if (device)
        lErrFatal("[L3DDevice::Create] すでに作成されている");
    const L3D_ADAPTERINFO* info = l3dGetAdapter(adapterIndex);
    if (!info)
        lErrFatal("[L3DDevice::Create] 指定されたアダプタ番号(%d)は存在しない", static_cast<int>(adapterIndex));

    adapter = adapterIndex;
    window = focusWindow;
    windowed = 0;
    lost = 0;
    fullscreenParameters = D3DPRESENT_PARAMETERS{};
    windowParameters = D3DPRESENT_PARAMETERS{};
    capabilities = 0;
    colorBits = 0;
    caps = info->caps;
    // A zero here skips window mode altogether and makes the automatic full-screen search skip the
    // desktop depth.
    const std::uint32_t displayBits = l3dGetDisplayBits(*info);

    // Width or height 0 prepare no full screen at all.
    std::uint32_t chosenBits = 0;
    if (width != 0 && height != 0)
        chosenBits = _PrepareFullScreen(wantedBits, width, height, displayBits);
    if (l3dCheckWindowMode(*info) && displayBits != 0)
        _PrepareWindow();

    const bool fullUsable = capabilities & L3D_DEVCAPS_FULLSCREEN;
    const bool windowUsable = capabilities & L3D_DEVCAPS_WINDOW;
    // Neither mode has both a display format and a depth format, so there is nothing the device
    // could be created on.
    if (!fullUsable && !windowUsable) {
        lErrFatal("[L3DDevice::Create] D3D機能が利用できませんでした(%.255s/%.255s)", info->identifier.Description,
                  info->identifier.Driver);
    }
    // With both modes usable the deeper one wins, e.g. full screen at 16 bits and a 32-bit desktop
    // give 32; with one mode only, that mode's depth is used. `_CreateTextureManager` picks its
    // texture tables from this value.
    colorBits = fullUsable && windowUsable ? std::max(chosenBits, displayBits) : fullUsable ? chosenBits : displayBits;

    if (flags & L3D_CREATE_ALLOW_DXT) {
        // Every usable mode must take compressed textures.
        const bool dxt = (!fullUsable || l3dCheckCompressedTextures(adapter, chosenBits, width, height)) &&
                         (!windowUsable || l3dCheckCompressedTextures(adapter, 0, 0, 0));
        if (dxt)
            capabilities |= L3D_DEVCAPS_COMPRESSED;
    }
    if ((flags & L3D_CREATE_ALLOW_MIPMAP) && (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP))
        capabilities |= L3D_DEVCAPS_MIPMAP;
    // Set before the device exists, because `_CreateD3DDevice` chooses mixed vertex processing
    // only when this bit is on.
    if (caps.VertexShaderVersion >= D3DVS_VERSION(1, 1))
        capabilities |= L3D_DEVCAPS_VERTEXSHADER;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 1))
        capabilities |= L3D_DEVCAPS_PIXELSHADER;

    // Window mode is taken when usable and either preferred or the only choice; otherwise full
    // screen, which `Create` has already shown to be usable.
    _CreateD3DDevice(windowUsable && ((flags & L3D_CREATE_PREFER_WINDOW) || !fullUsable));
    _CreateTextureManager();
    _InitState();

    // A device that fell back to software vertex processing loses the shader bit, which also makes
    // `_BufferUsage` add software-processing usage to every buffer.
    if (capabilities & L3D_DEVCAPS_VERTEXSHADER) {
        D3DDEVICE_CREATION_PARAMETERS creation{};
        device->GetCreationParameters(&creation);
        if (creation.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
            capabilities &= ~L3D_DEVCAPS_VERTEXSHADER;
    }
    _LogCreation(info->identifier, chosenBits, displayBits);
}

// Fills `fullscreenParameters` and sets `L3D_DEVCAPS_FULLSCREEN` only when both a display format
// and a depth format are found. The returned depth keeps its value even when the depth-format
// check later clears the bit; `Create` ignores it in that case.
std::uint32_t L3DDevice::_PrepareFullScreen(std::uint32_t wantedBits, std::uint32_t width, std::uint32_t height,
                                            std::uint32_t displayBits)
{
    D3DPRESENT_PARAMETERS& full = fullscreenParameters;
    full.BackBufferWidth = width;
    full.BackBufferHeight = height;
    std::uint32_t chosenBits = 0;
    const auto tryBits = [&](std::uint32_t bits) {
        if (!l3dFindDisplayFormat(adapter, full.BackBufferFormat, bits, width, height))
            return false;
        capabilities |= L3D_DEVCAPS_FULLSCREEN;
        chosenBits = bits;
        return true;
    };
    // A requested depth is the only one tried. Otherwise the order is the desktop depth, then 16,
    // 32 and 24 bits, e.g. a 32-bit desktop tries 32 first; a zero depth is skipped.
    if (wantedBits != 0) {
        tryBits(wantedBits);
    } else {
        for (std::uint32_t bits : {displayBits, 16u, 32u, 24u}) {
            if (bits != 0 && tryBits(bits))
                break;
        }
    }
    if (capabilities & L3D_DEVCAPS_FULLSCREEN) {
        full.EnableAutoDepthStencil = 1;
        if (!l3dFindDepthFormat(adapter, full.AutoDepthStencilFormat, chosenBits, width, height))
            capabilities &= ~L3D_DEVCAPS_FULLSCREEN;
    }
    // These fields are filled whether or not the mode turned out usable.
    full.MultiSampleType = D3DMULTISAMPLE_NONE;
    full.SwapEffect = D3DSWAPEFFECT_DISCARD;
    full.Windowed = 0;
    full.FullScreen_RefreshRateInHz = 0;
    full.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    return chosenBits;
}

// Window mode follows the current client area and desktop format (zero bits). It presents
// immediately, without waiting for the vertical retrace.
void L3DDevice::_PrepareWindow()
{
    D3DPRESENT_PARAMETERS& win = windowParameters;
    _ClientSize(win.BackBufferWidth, win.BackBufferHeight);
    if (l3dFindDisplayFormat(adapter, win.BackBufferFormat, 0, 0, 0))
        capabilities |= L3D_DEVCAPS_WINDOW;
    if (capabilities & L3D_DEVCAPS_WINDOW) {
        win.EnableAutoDepthStencil = 1;
        if (!l3dFindDepthFormat(adapter, win.AutoDepthStencilFormat, 0, 0, 0))
            capabilities &= ~L3D_DEVCAPS_WINDOW;
    }
    win.MultiSampleType = D3DMULTISAMPLE_NONE;
    win.SwapEffect = D3DSWAPEFFECT_DISCARD;
    win.Windowed = 1;
    win.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

// `windowed` ends up naming the mode the device was actually made on, and the reset and texture
// code depend on it.
void L3DDevice::_CreateD3DDevice(bool startWindowed)
{
    // At most two modes, each with mixed then software vertex processing.
    IDirect3D9* d3d = l3dGetDirect3D();
    windowed = startWindowed;
    for (;;) {
        D3DPRESENT_PARAMETERS& parameters = windowed ? windowParameters : fullscreenParameters;
        const std::uint32_t behaviour =
            (capabilities & L3D_DEVCAPS_VERTEXSHADER) ? kMixedBehaviour : kSoftwareBehaviour;
        HRESULT hr = d3d->CreateDevice(caps.AdapterOrdinal, D3DDEVTYPE_HAL, window, behaviour, &parameters, &device);
        if (FAILED(hr) && behaviour == kMixedBehaviour)
            hr = d3d->CreateDevice(caps.AdapterOrdinal, D3DDEVTYPE_HAL, window, kSoftwareBehaviour, &parameters,
                                   &device);
        if (SUCCEEDED(hr))
            return;
        // Switching to the other mode only happens when that mode is usable. If it is not,
        // `windowed` stays at its start value and the check below stops with a fatal error. After
        // a second failure, switching back also matches the start value, so there are at most two
        // rounds.
        device = nullptr;
        if (windowed && (capabilities & L3D_DEVCAPS_FULLSCREEN))
            windowed = 0;
        else if (!windowed && (capabilities & L3D_DEVCAPS_WINDOW))
            windowed = 1;
        if (static_cast<bool>(windowed) == startWindowed)
            lErrFatal("[L3DDevice::Create] D3Dデバイスが作成できません");
    }
}
