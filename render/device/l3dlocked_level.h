#pragma once

#include "platform/d3d/d3d9.h"

#include <cstdint>

// One level of a texture, locked whole for as long as the object lives:
// every way out, a fatal error's included, unlocks it and releases its
// surface.
class L3DLockedLevel {
public:
    L3DLockedLevel() = default;
    L3DLockedLevel(const L3DLockedLevel&) = delete;
    L3DLockedLevel& operator=(const L3DLockedLevel&) = delete;
    ~L3DLockedLevel() { Unlock(); }

    // False when the level cannot be had or locked; nothing is then held.
    bool Lock(IDirect3DTexture9& texture, std::uint32_t level)
    {
        Unlock();
        if (FAILED(texture.GetSurfaceLevel(level, &surface_)))
            return false;
        surface_->GetDesc(&desc_);
        if (FAILED(surface_->LockRect(&locked_, nullptr, 0))) {
            locked_ = D3DLOCKED_RECT{};
            surface_->Release();
            surface_ = nullptr;
            return false;
        }
        return true;
    }

    void Unlock()
    {
        if (!surface_)
            return;
        surface_->UnlockRect();
        surface_->Release();
        surface_ = nullptr;
    }

    std::uint8_t* Bits() const { return static_cast<std::uint8_t*>(locked_.pBits); }
    std::uint32_t Pitch() const { return static_cast<std::uint32_t>(locked_.Pitch); }
    std::uint32_t Width() const { return desc_.Width; }
    std::uint32_t Height() const { return desc_.Height; }

private:
    IDirect3DSurface9* surface_ = nullptr;
    D3DSURFACE_DESC desc_{};
    D3DLOCKED_RECT locked_{};
};
