// The screen shot: the back buffer saved as a bitmap.
#include "render/device/l3ddevice.h"

#include "base/dbtl/dexcept.h"
#include "image/dbtl/dimage_holder.h"
#include "image/dimg_kind.h"
#include "image/load/dimg_bitmap.h"

namespace {

// The image pixel kind of a back-buffer format, or false for a format the
// image library has no kind for.
bool kindOfFormat(D3DFORMAT format, std::uint32_t& kind)
{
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

// The back buffer and its system-memory copy, released on every way out: a
// reference to the back buffer left behind would make every later reset
// fail.
struct CaptureSurfaces {
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    bool locked = false;

    CaptureSurfaces() = default;
    CaptureSurfaces(const CaptureSurfaces&) = delete;
    CaptureSurfaces& operator=(const CaptureSurfaces&) = delete;
    ~CaptureSurfaces()
    {
        if (locked)
            copy->UnlockRect();
        if (copy)
            copy->Release();
        if (backBuffer)
            backBuffer->Release();
    }
};

} // namespace

bool L3DDevice::SaveScreenShot(dbtl::DData& stream)
{
    if (!device)
        return false;
    CaptureSurfaces surfaces;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surfaces.backBuffer))) {
        surfaces.backBuffer = nullptr;
        return false;
    }
    D3DSURFACE_DESC desc{};
    surfaces.backBuffer->GetDesc(&desc);
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   &surfaces.copy, nullptr))) {
        surfaces.copy = nullptr;
        return false;
    }
    if (FAILED(device->GetRenderTargetData(surfaces.backBuffer, surfaces.copy)))
        return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(surfaces.copy->LockRect(&locked, nullptr, 0)))
        return false;
    surfaces.locked = true;

    std::uint32_t kind = 0;
    if (!kindOfFormat(desc.Format, kind))
        return false;
    dbtl::DImageHolder image;
    if (!image.Create(static_cast<std::uint8_t*>(locked.pBits), static_cast<std::uint32_t>(locked.Pitch), kind,
                      desc.Width, desc.Height)) {
        return false;
    }
    // A stream that throws on failure must not carry the throw out.
    try {
        return DimgWriteBitmap(stream, image);
    } catch (const dbtl::DExceptFile&) {
        return false;
    }
}
