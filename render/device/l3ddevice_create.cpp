#include "render/device/l3ddevice.h"

#include "base/lerr/lerr.h"
#include "platform/win/client_rect.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3dformat.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr std::uint32_t kMixedBehaviour = D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
constexpr std::uint32_t kSoftwareBehaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
// The vertex shader matrices the report names.
constexpr int kVertexShaderMatrices = 256;

const char* enabled(std::uint32_t capabilities, std::uint32_t bit)
{
    return (capabilities & bit) ? "enable" : "disable";
}

void append(std::string& text, const char* format, auto... arguments)
{
    char line[1400];
    std::snprintf(line, sizeof line, format, arguments...);
    text += line;
}

// The window's client size, each side at least 1.
void clientSize(HWND window, std::uint32_t& width, std::uint32_t& height)
{
    RECT rect{};
    GetClientRect(window, &rect);
    width = static_cast<std::uint32_t>(std::max(rect.right - rect.left, 1));
    height = static_cast<std::uint32_t>(std::max(rect.bottom - rect.top, 1));
}

} // namespace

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
    const std::uint32_t displayBits = l3dGetDisplayBits(*info);

    std::uint32_t chosenBits = 0;
    if (width != 0 && height != 0) {
        D3DPRESENT_PARAMETERS& full = fullscreenParameters;
        full.BackBufferWidth = width;
        full.BackBufferHeight = height;
        const auto tryBits = [&](std::uint32_t bits) {
            if (!l3dFindDisplayFormat(adapter, full.BackBufferFormat, bits, width, height))
                return false;
            capabilities |= L3D_DEVCAPS_FULLSCREEN;
            chosenBits = bits;
            return true;
        };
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
        full.MultiSampleType = D3DMULTISAMPLE_NONE;
        full.SwapEffect = D3DSWAPEFFECT_DISCARD;
        full.Windowed = 0;
        full.FullScreen_RefreshRateInHz = 0;
        full.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    }

    if (l3dCheckWindowMode(*info) && displayBits != 0) {
        D3DPRESENT_PARAMETERS& win = windowParameters;
        clientSize(window, win.BackBufferWidth, win.BackBufferHeight);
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

    const bool fullUsable = capabilities & L3D_DEVCAPS_FULLSCREEN;
    const bool windowUsable = capabilities & L3D_DEVCAPS_WINDOW;
    if (!fullUsable && !windowUsable) {
        lErrFatal("[L3DDevice::Create] D3D機能が利用できませんでした(%.255s/%.255s)", info->identifier.Description,
                  info->identifier.Driver);
    }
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
    if (caps.VertexShaderVersion >= D3DVS_VERSION(1, 1))
        capabilities |= L3D_DEVCAPS_VERTEXSHADER;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 1))
        capabilities |= L3D_DEVCAPS_PIXELSHADER;

    // At most two modes, each with mixed then software vertex processing.
    const bool startWindowed = windowUsable && ((flags & L3D_CREATE_PREFER_WINDOW) || !fullUsable);
    windowed = startWindowed;
    IDirect3D9* d3d = l3dGetDirect3D();
    for (;;) {
        D3DPRESENT_PARAMETERS& parameters = windowed ? windowParameters : fullscreenParameters;
        const std::uint32_t behaviour = (capabilities & L3D_DEVCAPS_VERTEXSHADER) ? kMixedBehaviour : kSoftwareBehaviour;
        HRESULT hr = d3d->CreateDevice(caps.AdapterOrdinal, D3DDEVTYPE_HAL, window, behaviour, &parameters, &device);
        if (FAILED(hr) && behaviour == kMixedBehaviour)
            hr = d3d->CreateDevice(caps.AdapterOrdinal, D3DDEVTYPE_HAL, window, kSoftwareBehaviour, &parameters,
                                   &device);
        if (SUCCEEDED(hr))
            break;
        device = nullptr;
        if (windowed && fullUsable)
            windowed = 0;
        else if (!windowed && windowUsable)
            windowed = 1;
        if (static_cast<bool>(windowed) == startWindowed)
            lErrFatal("[L3DDevice::Create] D3Dデバイスが作成できません");
    }

    _CreateTextureManager();
    _InitState();

    if (capabilities & L3D_DEVCAPS_VERTEXSHADER) {
        D3DDEVICE_CREATION_PARAMETERS creation{};
        device->GetCreationParameters(&creation);
        if (creation.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
            capabilities &= ~L3D_DEVCAPS_VERTEXSHADER;
    }

    const D3DADAPTER_IDENTIFIER9& identity = info->identifier;
    const auto high = static_cast<std::uint32_t>(identity.DriverVersion.HighPart);
    const std::uint32_t low = identity.DriverVersion.LowPart;
    std::string report;
    append(report, "[L3DDevice::Create] Using a D3D Adapter is %.511s(%.511s v%d.%d.%d.%d).\r\n", identity.Description,
           identity.Driver, static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16),
           static_cast<int>(low & 0xFFFF));
    if (capabilities & L3D_DEVCAPS_FULLSCREEN) {
        append(report, "\tFullscreen:\r\n\t\tBackbuffer: %dx%dx%d(%s)\r\n\t\tDepth: %s\r\n",
               static_cast<int>(fullscreenParameters.BackBufferWidth),
               static_cast<int>(fullscreenParameters.BackBufferHeight), static_cast<int>(chosenBits),
               l3dGetFormatName(fullscreenParameters.BackBufferFormat),
               l3dGetFormatName(fullscreenParameters.AutoDepthStencilFormat));
    } else {
        report += "\tCan't use in fullscreen mode.\r\n";
    }
    if (capabilities & L3D_DEVCAPS_WINDOW) {
        append(report, "\tWindow:\r\n\t\tBackbuffer: %dx%dx%d(%s)\r\n\t\tDepth: %s\r\n",
               static_cast<int>(windowParameters.BackBufferWidth), static_cast<int>(windowParameters.BackBufferHeight),
               static_cast<int>(displayBits), l3dGetFormatName(windowParameters.BackBufferFormat),
               l3dGetFormatName(windowParameters.AutoDepthStencilFormat));
    } else {
        report += "\tCan't use in window mode.\r\n";
    }
    append(report,
           "\tStencil: %s\r\n\tTexture Compress: %s\r\n\tVertex Shader: %s\r\n\tVertex Shader Const: %d\r\n"
           "\tVertex Shader Matrix: %d\r\n\tPixel Shader: %s\r\n\tTexture mipmap: %s\r\n",
           enabled(capabilities, L3D_DEVCAPS_STENCIL), enabled(capabilities, L3D_DEVCAPS_COMPRESSED),
           enabled(capabilities, L3D_DEVCAPS_VERTEXSHADER), static_cast<int>(caps.MaxVertexShaderConst),
           kVertexShaderMatrices, enabled(capabilities, L3D_DEVCAPS_PIXELSHADER),
           enabled(capabilities, L3D_DEVCAPS_MIPMAP));
    lLog(0, "%s", report.c_str());
}
