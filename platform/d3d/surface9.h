#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/format_info.h"
#include "platform/d3d/resource9.h"

class IDirect3DTexture9;

// A two-dimensional image: a level of a texture, a surface of its own (an
// off-screen plain or depth-stencil surface), or one of the device's own
// surfaces (back buffer, automatic depth buffer). Its pixels are held in
// memory by the layer (a managed texture's level, once written whole, by a
// back end that keeps it instead, until it is locked again) and can be locked
// where Direct3D allows it.
class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    enum class Role { TextureLevel, Standalone, BackBuffer, AutoDepth };

    HRESULT GetDesc(D3DSURFACE_DESC* desc);
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
    HRESULT UnlockRect();

    Role role() const { return role_; }
    // The texture of a level, else null.
    IDirect3DTexture9* container() const { return container_; }
    uint32_t level() const { return level_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    D3DFORMAT format() const { return format_.format; }
    const d3d9::FormatInfo& formatInfo() const { return format_; }
    const d3d9::SurfaceLayout& layout() const { return layout_; }
    bool isLocked() const { return locked_; }

    // The pixels, `layout().bytes` of them, made (zeroed) on first use, or
    // read back from the back end when it alone holds them.
    uint8_t* bits();

    // A level shares its texture's count; the device's own surfaces count the
    // application's references and hold the device while there are any.
    uint32_t retain() override;
    uint32_t drop() override;

    // References the application holds on one of the device's own surfaces
    // (0 for other surfaces).
    uint32_t applicationReferences() const
    {
        return role_ == Role::BackBuffer || role_ == Role::AutoDepth ? refs_ : 0;
    }

    // Locking without logging, shared by the texture's LockRect.
    HRESULT lock(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
    HRESULT unlock();

private:
    friend class IDirect3DDevice9;
    friend class IDirect3DTexture9;

    IDirect3DSurface9(IDirect3DDevice9* device, std::string label, Role role, const d3d9::FormatInfo& format,
                      uint32_t width, uint32_t height, D3DPOOL pool, uint32_t usage);

    bool lockable() const;
    IDirect3DResource9& owner();
    // After an unlock: lets the layer's copy go when the back end keeps the
    // level whole.
    void leaveToDriver();

    Role role_;
    IDirect3DTexture9* container_ = nullptr;
    uint32_t level_ = 0;
    const d3d9::FormatInfo& format_;
    uint32_t width_;
    uint32_t height_;
    d3d9::SurfaceLayout layout_;
    std::vector<uint8_t> bits_;
    // Every texel of the level has reached the back end since it was made.
    bool writtenWhole_ = false;
    // The back end holds the level and the layer has no copy.
    bool heldByDriver_ = false;
    // The level was locked again after its copy went: it is one the
    // application keeps editing (a canvas), and keeps the layer's copy so
    // that it is read back once, not at every lock.
    bool editedAgain_ = false;
    bool locked_ = false;
    uint32_t lockFlags_ = 0;
    RECT lockedRect_{};
};
