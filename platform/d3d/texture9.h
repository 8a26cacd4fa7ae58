/*
 * Declares the two-dimensional texture that owns one surface per mip level and is built only by
 * the device, whose friendship reaches the private constructor. GetSurfaceLevel and the lock calls
 * all go through those level surfaces, while format, width and height are read from level 0.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/surface9.h"

// A two-dimensional texture with its chain of levels.
class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    // The surface of a level; it shares the texture's reference count.
    HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface);
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
    HRESULT UnlockRect(uint32_t level);

    // Unlike GetSurfaceLevel this does no bounds check: index must be below the level count.
    IDirect3DSurface9* level(uint32_t index) const { return levels_[index].get(); }
    // Level 0 is the full-size level, so these need at least one level.
    D3DFORMAT format() const { return levels_[0]->format(); }
    uint32_t width() const { return levels_[0]->width(); }
    uint32_t height() const { return levels_[0]->height(); }

private:
    friend class IDirect3DDevice9;

    IDirect3DTexture9(IDirect3DDevice9* device, std::string label, const d3d9::FormatInfo& format, uint32_t width,
                      uint32_t height, uint32_t levelCount, D3DPOOL pool, uint32_t usage);
    ~IDirect3DTexture9() override;

    std::vector<std::unique_ptr<IDirect3DSurface9>> levels_;
};
