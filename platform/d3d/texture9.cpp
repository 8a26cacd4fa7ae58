// Graphics device: a two-dimensional texture, its levels as surfaces and the locking of a level.

#include "platform/d3d/texture9.h"

// Builds one surface per level up front, each labelled "<label>/<level>" and sized by mipDimension
// of the base width and height for that level; levels_ owns them, so they live exactly as long as
// the texture.
IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9* device, std::string label, const d3d9::FormatInfo& format,
                                     uint32_t width, uint32_t height, uint32_t levelCount, D3DPOOL pool,
                                     uint32_t usage)
    : IDirect3DBaseTexture9(device, label, pool, usage, levelCount)
{
    levels_.reserve(levelCount);
    for (uint32_t level = 0; level < levelCount; ++level) {
        std::unique_ptr<IDirect3DSurface9> surface(new IDirect3DSurface9(
            device, label + "/" + std::to_string(level), IDirect3DSurface9::Role::TextureLevel, format,
            d3d9::mipDimension(width, level), d3d9::mipDimension(height, level), pool, usage));
        // Set here, through friendship, because the surface constructor takes neither; container()
        // and level() then report this texture and the index.
        surface->container_ = this;
        surface->level_ = level;
        levels_.push_back(std::move(surface));
    }
}

IDirect3DTexture9::~IDirect3DTexture9() = default;

HRESULT IDirect3DTexture9::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface)
{
    // The call is recorded whether or not it fails; a null out pointer or a level at or past the
    // count gives D3DERR_INVALIDCALL and leaves *surface untouched.
    const HRESULT hr = surface && level < levels_.size() ? D3D_OK : D3DERR_INVALIDCALL;
    record(hr, "GetSurfaceLevel", level);
    if (FAILED(hr)) return hr;
    *surface = levels_[level].get();
    // A level shares the texture's reference count, so the texture is retained rather than the
    // surface.
    retain();
    return D3D_OK;
}

HRESULT IDirect3DTexture9::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    // An out-of-range level fails before any surface is touched; otherwise the level's unlogged
    // lock does the work and this method records the result once, with the flags in hex.
    const HRESULT hr = level < levels_.size() ? levels_[level]->lock(locked, rect, flags) : D3DERR_INVALIDCALL;
    record(hr, "LockRect", level, rect, d3d9::Hex{flags});
    return hr;
}

HRESULT IDirect3DTexture9::UnlockRect(uint32_t level)
{
    const HRESULT hr = level < levels_.size() ? levels_[level]->unlock() : D3DERR_INVALIDCALL;
    record(hr, "UnlockRect", level);
    return hr;
}
