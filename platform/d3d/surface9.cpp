/*
 * Implements surfaces and their reference counting, locking and CPU copy. A standalone surface
 * counts itself and holds its device. A texture level passes its count to its texture. A back
 * buffer or auto depth surface starts at zero and holds the device only while its count is above
 * zero. lock validates the rectangle, asks the driver and hands out a pointer into bits_. bits_ is
 * filled on first use and read back from the driver when the driver held the level. unlock reports
 * writes to the driver, and leaveToDriver may then free the copy of a managed level that was
 * written whole.
 */
#include "platform/d3d/surface9.h"

#include "platform/d3d/device9.h"
#include "platform/d3d/texture9.h"

namespace {

bool ownedByDevice(IDirect3DSurface9::Role role)
{
    return role == IDirect3DSurface9::Role::BackBuffer || role == IDirect3DSurface9::Role::AutoDepth;
}

}  // namespace

// Only standalone surfaces hold their device for their whole life.
IDirect3DSurface9::IDirect3DSurface9(IDirect3DDevice9* device, std::string label, Role role,
                                     const d3d9::FormatInfo& format, uint32_t width, uint32_t height, D3DPOOL pool,
                                     uint32_t usage)
    : IDirect3DResource9(device, d3d9::ObjectKind::Surface, std::move(label), D3DRTYPE_SURFACE, pool, usage,
                         role == Role::Standalone),
      role_(role),
      format_(format),
      width_(width),
      height_(height),
      layout_(d3d9::surfaceLayout(format, width, height))
{
    // The device's own surfaces start with no application reference.
    if (ownedByDevice(role_)) refs_ = 0;
}

uint32_t IDirect3DSurface9::retain()
{
    if (role_ == Role::TextureLevel) return container_->retain();
    if (ownedByDevice(role_)) {
        // The device is retained only on the step from 0 to 1.
        if (refs_++ == 0) device()->retain();
        return refs_;
    }
    return Object::retain();
}

uint32_t IDirect3DSurface9::drop()
{
    if (role_ == Role::TextureLevel) return container_->drop();
    if (ownedByDevice(role_)) {
        if (refs_ == 0) return 0;
        const uint32_t left = --refs_;
        // Reaching zero drops the device but never deletes the surface; the device owns it.
        if (left == 0) device()->drop();
        return left;
    }
    return Object::drop();
}

uint8_t* IDirect3DSurface9::bits()
{
    if (bits_.empty()) {
        // Starts as zeros sized by the layout.
        bits_.assign(layout_.bytes, 0);
        if (heldByDriver_) {
            device()->driver().readTextureLevel(owner(), level_, bits_.data());
            // Marks the level so leaveToDriver no longer frees this copy.
            editedAgain_ = true;
        }
        heldByDriver_ = false;
    }
    return bits_.data();
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc)
{
    const HRESULT hr = desc ? D3D_OK : D3DERR_INVALIDCALL;
    record(hr, "GetDesc");
    if (FAILED(hr)) return hr;
    *desc = D3DSURFACE_DESC{format(), D3DRTYPE_SURFACE, usage(), pool(), D3DMULTISAMPLE_NONE, 0, width_, height_};
    return D3D_OK;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    const HRESULT hr = lock(locked, rect, flags);
    record(hr, "LockRect", rect, d3d9::Hex{flags});
    return hr;
}

HRESULT IDirect3DSurface9::UnlockRect()
{
    const HRESULT hr = unlock();
    record(hr, "UnlockRect");
    return hr;
}

bool IDirect3DSurface9::lockable() const
{
    if (ownedByDevice(role_)) return false;
    if (usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
    // Default-pool texture levels are lockable only with dynamic usage.
    if (role_ == Role::TextureLevel && pool() == D3DPOOL_DEFAULT && !(usage() & D3DUSAGE_DYNAMIC)) return false;
    return true;
}

IDirect3DResource9& IDirect3DSurface9::owner()
{
    if (role_ == Role::TextureLevel) return *container_;
    return *this;
}

HRESULT IDirect3DSurface9::lock(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    if (!locked || locked_ || !lockable()) return D3DERR_INVALIDCALL;
    const int64_t width = width_, height = height_;
    // No rectangle means the whole surface.
    const RECT area = rect ? *rect : RECT{0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
        area.right > width || area.bottom > height) {
        return D3DERR_INVALIDCALL;
    }
    // Compressed rectangles must start on 4-texel blocks and end on one or at the surface edge, so
    // a 10×10 surface accepts a right edge of 8 or 10.
    if (format_.compressed && (area.left % 4 != 0 || area.top % 4 != 0 || (area.right % 4 != 0 && area.right != width) ||
                               (area.bottom % 4 != 0 && area.bottom != height))) {
        return D3DERR_INVALIDCALL;
    }
    // The driver is asked before the copy is touched, and a failure leaves the surface unlocked.
    const HRESULT hr = device()->driver().lock(owner(), level_, flags);
    if (FAILED(hr)) return hr;

    // Plain formats at left 8, top 2, with pitch 256 and 4-byte texels, give 544; compressed ones
    // count rows and columns in blocks, so left 8, top 4 with 8-byte blocks give pitch + 16.
    const size_t offset =
        format_.compressed
            ? static_cast<size_t>(area.top / 4) * layout_.pitch + static_cast<size_t>(area.left / 4) * format_.blockBytes
            : static_cast<size_t>(area.top) * layout_.pitch + static_cast<size_t>(area.left) * format_.blockBytes;
    locked->Pitch = static_cast<int32_t>(layout_.pitch);
    locked->pBits = bits() + offset;
    locked_ = true;
    lockFlags_ = flags;
    lockedRect_ = area;
    return D3D_OK;
}

HRESULT IDirect3DSurface9::unlock()
{
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    // A read-only lock reports nothing to the driver and never counts as a whole write.
    if (!(lockFlags_ & D3DLOCK_READONLY)) {
        device()->driver().unlockSurface(owner(), level_, lockedRect_);
        const RECT whole{0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
        if (lockedRect_.left == whole.left && lockedRect_.top == whole.top && lockedRect_.right == whole.right &&
            lockedRect_.bottom == whole.bottom) {
            writtenWhole_ = true;
        }
    }
    leaveToDriver();
    return D3D_OK;
}

// A level written only in part keeps the layer's copy: the rest of the
// back end's level was never handed over, so reading it back could differ
// from the zeros the layer holds there. A level read back keeps it too.
void IDirect3DSurface9::leaveToDriver()
{
    if (role_ != Role::TextureLevel || pool() != D3DPOOL_MANAGED || !writtenWhole_ || editedAgain_) return;
    if (!device()->driver().keepsTextureLevels()) return;
    // Swapping with an empty vector frees the memory, not just the contents.
    std::vector<uint8_t>().swap(bits_);
    heldByDriver_ = true;
}
