/*
 * Exposes OpenGL as a one-adapter Direct3D 9 driver. makeGlDriver makes a context on the screen,
 * reads the renderer's names, version, texture limit and extensions into a GlAdapterInfo, and
 * hands the context back to the screen. It then wraps screen and info in GlDriver, which answers
 * enumeration and capability queries from that info, the screen's modes and the format predicates,
 * and refuses every device type but HAL. createDevice completes the parameters, gets a context,
 * sets the mode and builds a GlDeviceDriver, stopping at the first step that fails.
 */
#include "platform/d3d/gl/gl_driver.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

#include "platform/d3d/direct3d9.h"
#include "platform/d3d/format_info.h"
#include "platform/d3d/gl/gl_device_driver.h"
#include "platform/d3d/gl/gl_formats.h"
#include "platform/d3d/gl/gl_shaders.h"
#include "platform/d3d/limits.h"

namespace d3d9 {

namespace {

// glGetString can return null, and building a std::string from null is undefined, so null becomes
// an empty string.
std::string glText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// Formats a windowed or full-screen device can show on a display format:
// the format itself or its variant with alpha.
bool showsOn(D3DFORMAT display, D3DFORMAT backBuffer)
{
    if (backBuffer == display) return true;
    return (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
           (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

class GlDriver : public Driver {
public:
    GlDriver(std::shared_ptr<GlScreen> screen, GlAdapterInfo adapter)
        : screen_(std::move(screen)), adapter_(std::move(adapter))
    {
    }

    uint32_t adapterCount() override { return 1; }

    HRESULT adapterIdentifier(uint32_t, D3DADAPTER_IDENTIFIER9& out) override
    {
        std::snprintf(out.Driver, sizeof out.Driver, "%s", "OpenGL");
        std::snprintf(out.Description, sizeof out.Description, "%s", adapter_.renderer.c_str());
        std::snprintf(out.DeviceName, sizeof out.DeviceName, "%s", "DISPLAY1");
        uint32_t major = 0, minor = 0;
        std::sscanf(adapter_.version.c_str(), "%u.%u", &major, &minor);
        // Reads the leading "major.minor" of the version text; parts that do not parse stay 0.
        // Minor goes in first and major second, so "4.6 ..." gives 6 and 4.
        out.DriverVersion = LARGE_INTEGER{minor, static_cast<int32_t>(major)};
        // A stable identity for the renderer: the FNV-1a hash of its name.
        uint32_t hash = 2166136261u;
        // Vendor and renderer are joined before hashing, so a change in either changes the
        // identity; the hash fills only the GUID's first field.
        for (unsigned char c : adapter_.vendor + adapter_.renderer) hash = (hash ^ c) * 16777619u;
        out.DeviceIdentifier = GUID{hash, 0, 0, {}};
        return D3D_OK;
    }

    HRESULT deviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9& out) override
    {
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        out.DeviceType = type;
        out.AdapterOrdinal = adapter;
        // Only the fields assigned here are set; every other field of out is left as the caller
        // passed it.
        out.DevCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION;
        out.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
        out.TextureCaps = D3DPTEXTURECAPS_MIPMAP;
        // The smaller of OpenGL's limit and the layer's own kMaxDimension; height copies width.
        out.MaxTextureWidth = std::min(adapter_.maxTextureSize, kMaxDimension);
        out.MaxTextureHeight = out.MaxTextureWidth;
        out.MaxTextureBlendStages = kGlStages;
        out.MaxSimultaneousTextures = kGlStages;
        out.MaxStreams = kMaxStreams;
        out.VertexShaderVersion = D3DVS_VERSION(2, 0);
        out.MaxVertexShaderConst = kVertexShaderConstants;
        out.PixelShaderVersion = D3DPS_VERSION(2, 0);
        return D3D_OK;
    }

    HRESULT displayMode(uint32_t, D3DDISPLAYMODE& out) override
    {
        out = screen_->desktopMode();
        return D3D_OK;
    }

    uint32_t modeCount(uint32_t, D3DFORMAT format) override
    {
        // The list is fetched afresh on each call, so modeCount and mode agree only while the
        // screen keeps the same modes in the same order.
        const auto modes = screen_->modes();
        return static_cast<uint32_t>(
            std::count_if(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) { return m.Format == format; }));
    }

    HRESULT mode(uint32_t, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE& out) override
    {
        for (const D3DDISPLAYMODE& m : screen_->modes()) {
            if (m.Format != format) continue;
            // index counts down over matching modes only: index 1 skips the first mode of this
            // format and returns the second. An index past the last match falls through to
            // D3DERR_INVALIDCALL.
            if (index-- == 0) {
                out = m;
                return D3D_OK;
            }
        }
        return D3DERR_INVALIDCALL;
    }

    HRESULT checkDeviceType(uint32_t, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            bool windowed) override
    {
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        if (!showsOn(displayFormat, backBufferFormat)) return D3DERR_NOTAVAILABLE;
        // A windowed device shows on the desktop, so the display format must be the desktop's;
        // full-screen needs only some mode in that format.
        if (windowed) return displayFormat == screen_->desktopMode().Format ? D3D_OK : D3DERR_NOTAVAILABLE;
        return modeCount(0, displayFormat) > 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT checkDeviceFormat(uint32_t, D3DDEVTYPE type, D3DFORMAT, uint32_t usage, D3DRESOURCETYPE resourceType,
                              D3DFORMAT format) override
    {
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        bool available = false;
        switch (resourceType) {
        case D3DRTYPE_TEXTURE:
            // Textures accept no usage bits beyond DYNAMIC and RENDERTARGET. Render targets are
            // limited to the four 8-bit RGBA and BGRA formats, and compressed formats need S3TC.
            available = isGlTextureFormat(format, adapter_.s3tc) &&
                        (usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET)) == 0 &&
                        (!(usage & D3DUSAGE_RENDERTARGET) || isGlRenderTargetFormat(format));
            break;
        case D3DRTYPE_SURFACE:
            // Depth-stencil surfaces need a depth storage. Other surfaces may be any known format
            // without depth bits, except the two index formats.
            if (usage & D3DUSAGE_DEPTHSTENCIL) {
                available = glDepthStorage(format) != 0;
            } else {
                const FormatInfo* info = findFormat(format);
                available = info && info->depthBits == 0 && format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32;
            }
            break;
        case D3DRTYPE_VERTEXBUFFER:
        // Vertex and index buffers are available whatever the format.
        case D3DRTYPE_INDEXBUFFER: available = true; break;
        default: break;
        }
        return available ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT checkDepthStencilMatch(uint32_t, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthStencilFormat) override
    {
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        // A display format also counts as colour, so 16-bit back buffers can pair with a depth
        // format.
        const bool colour = isGlRenderTargetFormat(renderTargetFormat) || isGlDisplayFormat(renderTargetFormat);
        return colour && glDepthStorage(depthStencilFormat) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT createDevice(const DeviceCreation& creation, D3DPRESENT_PARAMETERS& params,
                         std::unique_ptr<DeviceDriver>& out) override
    {
        if (creation.deviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        // Falls back to the focus window when no device window is given.
        const HWND window = params.hDeviceWindow ? params.hDeviceWindow : creation.focusWindow;
        HRESULT hr = completeGlParameters(*screen_, window, params);
        if (FAILED(hr)) return hr;
        // A full-screen device whose window does not own the screen is reported lost rather than
        // unavailable.
        if (!params.Windowed && !screen_->ownsScreen(window)) return D3DERR_DEVICELOST;
        std::unique_ptr<GlContext> context = screen_->createContext(window);
        if (!context) return D3DERR_NOTAVAILABLE;
        // The context is made before the mode is set; if setting the mode fails, the context is
        // destroyed on return.
        hr = screen_->setMode(window, params);
        if (FAILED(hr)) return hr;
        auto device = std::make_unique<GlDeviceDriver>(screen_, window, std::move(context), adapter_, params);
        // A device that did not finish its own setup is discarded, and out is left untouched.
        if (!device->ready()) return D3DERR_DRIVERINTERNALERROR;
        out = std::move(device);
        return D3D_OK;
    }

private:
    std::shared_ptr<GlScreen> screen_;
    GlAdapterInfo adapter_;
};

}  // namespace

std::unique_ptr<Driver> makeGlDriver(std::shared_ptr<GlScreen> screen)
{
    // Null here passes on through createGlDirect3D to IDirect3D9::create.
    if (!screen) return nullptr;
    std::unique_ptr<GlContext> context = screen->createContext(nullptr);
    if (!context) return nullptr;
    GlAdapterInfo adapter;
    adapter.renderer = glText(GL_RENDERER);
    adapter.vendor = glText(GL_VENDOR);
    adapter.version = glText(GL_VERSION);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A zero or negative answer becomes 0, which then caps MaxTextureWidth at 0 in deviceCaps.
    adapter.maxTextureSize = static_cast<uint32_t>(maxSize > 0 ? maxSize : 0);
    adapter.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    // epoxy reports the version as major times ten plus minor, so 45 means OpenGL 4.5, where clip
    // control is core.
    adapter.clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    // Only queried: the device made next may draw with it.
    screen->recycleContext(std::move(context));
    return std::make_unique<GlDriver>(std::move(screen), std::move(adapter));
}

IDirect3D9* createGlDirect3D(std::shared_ptr<GlScreen> screen)
{
    return IDirect3D9::create(makeGlDriver(std::move(screen)));
}

}  // namespace d3d9
