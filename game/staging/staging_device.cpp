/*
 * Owns a Direct3D 9 device for one window. create builds the device, trying mixed vertex
 * processing and then software, and keeps the present parameters it ends with. reset recovers a
 * lost device. beginFrame and present bracket each frame and call reset around failures.
 * saveScreenShot writes the back buffer out as a bitmap. device_, params_ and lost_ are shared by
 * all methods; lost_ marks frames to skip until reset succeeds. create must run before the frame
 * calls, and a second create is fatal.
 */
#include "game/staging/staging_device.h"

#include "base/lerr/lerr.h"
#include "image/dbtl/dimage_holder.h"
#include "image/dimg_kind.h"
#include "image/load/dimg_bitmap.h"
#include "platform/d3d/d3d9.h"
#include "platform/launcher/kovmsw_config.h"

namespace {

// Both attempts are multithreaded; they differ only in the vertex processing mode.
constexpr uint32_t MIXED_BEHAVIOUR = D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
constexpr uint32_t SOFTWARE_BEHAVIOUR = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;

// The image kind whose bytes lie in memory as the format's do; false for a
// format the bitmap writer cannot take.
bool kindOfFormat(D3DFORMAT format, uint32_t& kind)
{
    // Formats that lay out the same bytes map to the same kind; the X and A variants differ only
    // in whether the top bits are used.
    switch (format) {
    case D3DFMT_R8G8B8:
        kind = DIMG_BGR888;
        return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        kind = DIMG_BGRA8888;
        return true;
    case D3DFMT_R5G6B5:
        kind = DIMG_RGB565;
        return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        kind = DIMG_ARGB1555;
        return true;
    case D3DFMT_A4R4G4B4:
        kind = DIMG_ARGB4444;
        return true;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
        kind = DIMG_RGBA8888;
        return true;
    default:
        return false;
    }
}

// Releases a COM-style object at the end of a scope.
template <typename T>
class Held {
public:
    ~Held()
    {
        if (object)
            object->Release();
    }
    T* object = nullptr;
};

} // namespace

StagingDevice::~StagingDevice()
{
    release();
}

void StagingDevice::create(IDirect3D9* direct3d, HWND window, const KOVRA_MSW_VIDEO_SETTING& video)
{
    if (device_)
        lErrFatal("[L3DDevice::Create] すでに作成されている");
    // In windowed mode the back-buffer fields stay zero from the reset of params_. Direct3D 9 then
    // takes the window's client size and the current display format.
    const bool windowed = video.mode.colorKind == KOV_MSW_VIDEO_WINDOW;
    params_ = D3DPRESENT_PARAMETERS{};
    params_.BackBufferCount = 1;
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params_.hDeviceWindow = window;
    params_.Windowed = windowed ? 1 : 0;
    params_.EnableAutoDepthStencil = 1;
    params_.AutoDepthStencilFormat = D3DFMT_D24S8;
    params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (!windowed) {
        params_.BackBufferWidth = video.mode.width;
        params_.BackBufferHeight = video.mode.height;
        // Full screen picks a 16-bit or a 32-bit back buffer according to the mode.
        params_.BackBufferFormat = video.mode.colorKind == KOV_MSW_VIDEO_FULLSCREEN_16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    }
    if (!direct3d)
        lErrFatal("[L3DDevice::Create] D3Dデバイスが作成できません");
    for (const uint32_t behaviour : {MIXED_BEHAVIOUR, SOFTWARE_BEHAVIOUR}) {
        // Each attempt works on a copy, since CreateDevice may write back into the parameters.
        // Only the successful attempt's values are kept.
        D3DPRESENT_PARAMETERS tried = params_;
        if (SUCCEEDED(direct3d->CreateDevice(video.adapter, D3DDEVTYPE_HAL, window, behaviour, &tried, &device_))) {
            params_ = tried;
            lost_ = false;
            return;
        }
    }
    lErrFatal("[L3DDevice::Create] D3Dデバイスが作成できません");
}

void StagingDevice::release()
{
    if (device_) {
        device_->Release();
        device_ = nullptr;
    }
}

bool StagingDevice::reset()
{
    // lost_ is set first and cleared only on the two success paths, so every early return leaves
    // frames skipped.
    lost_ = true;
    if (!device_)
        return false;
    const HRESULT state = device_->TestCooperativeLevel();
    if (SUCCEEDED(state)) {
        lost_ = false;
        return true;
    }
    // Only D3DERR_DEVICENOTRESET can be recovered by Reset. A device that is still lost returns
    // false and is checked again on the next call.
    if (state != D3DERR_DEVICENOTRESET)
        return false;
    D3DPRESENT_PARAMETERS tried = params_;
    // A windowed reset clears size and format again, so the back buffer follows the window's
    // current size.
    if (params_.Windowed) {
        tried.BackBufferWidth = 0;
        tried.BackBufferHeight = 0;
        tried.BackBufferFormat = D3DFMT_UNKNOWN;
    }
    if (FAILED(device_->Reset(&tried)))
        return false;
    params_ = tried;
    lost_ = false;
    return true;
}

void StagingDevice::setDefaultViewport()
{
    const D3DPRESENT_PARAMETERS& current = device_->presentParameters();
    const D3DVIEWPORT9 viewport{0, 0, current.BackBufferWidth, current.BackBufferHeight, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
}

void StagingDevice::beginFrame()
{
    // reset also serves as a per-frame device check. Nothing is set up while it reports the device
    // lost.
    reset();
    if (!device_ || lost_)
        return;
    setDefaultViewport();
    // Only the depth buffer is cleared here.
    device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void StagingDevice::present()
{
    // A failed Present, or one skipped because the device is lost, leads to reset.
    if (device_ && !lost_ && SUCCEEDED(device_->Present(nullptr, nullptr, nullptr, nullptr)))
        return;
    reset();
}

bool StagingDevice::saveScreenShot(dbtl::DData& stream)
{
    if (!device_)
        return false;
    Held<IDirect3DSurface9> backBuffer;
    // The back buffer is copied into a system-memory surface of the same size and format before it
    // is locked. Held releases both surfaces on every return path.
    if (FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer.object)))
        return false;
    D3DSURFACE_DESC desc{};
    backBuffer.object->GetDesc(&desc);
    Held<IDirect3DSurface9> copy;
    if (FAILED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
            &copy.object, nullptr))
        || FAILED(device_->GetRenderTargetData(backBuffer.object, copy.object)))
        return false;
    uint32_t kind = 0;
    // A format with no matching kind returns false before anything is locked.
    if (!kindOfFormat(desc.Format, kind))
        return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(copy.object->LockRect(&locked, nullptr, 0)))
        return false;
    dbtl::DImageHolder image;
    bool written = image.Create(static_cast<std::uint8_t*>(locked.pBits), static_cast<uint32_t>(locked.Pitch), kind,
        desc.Width, desc.Height);
    if (written)
        written = DimgWriteBitmap(stream, image);
    // The surface stays locked until DimgWriteBitmap has finished.
    copy.object->UnlockRect();
    return written;
}
