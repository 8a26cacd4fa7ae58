// Graphics device: resources (the priority of managed ones) and the level count of textures.

#include "platform/d3d/resource9.h"

IDirect3DResource9::IDirect3DResource9(IDirect3DDevice9* device, d3d9::ObjectKind kind, std::string label,
                                       D3DRESOURCETYPE type, D3DPOOL pool, uint32_t usage, bool holdsDevice)
    : DeviceChild(device, kind, std::move(label), holdsDevice), type_(type), pool_(pool), usage_(usage)
{
}

uint32_t IDirect3DResource9::SetPriority(uint32_t priority)
{
    record(S_OK, "SetPriority", priority);
    // Other pools log the call but keep nothing, so a later call on them still returns 0.
    if (pool_ != D3DPOOL_MANAGED) return 0;
    const uint32_t previous = priority_;
    priority_ = priority;
    return previous;
}

IDirect3DBaseTexture9::IDirect3DBaseTexture9(IDirect3DDevice9* device, std::string label, D3DPOOL pool,
                                             uint32_t usage, uint32_t levelCount)
    : IDirect3DResource9(device, d3d9::ObjectKind::Texture, std::move(label), D3DRTYPE_TEXTURE, pool, usage),
      levelCount_(levelCount)
{
}

uint32_t IDirect3DBaseTexture9::GetLevelCount()
{
    // The count is fixed at construction.
    record(S_OK, "GetLevelCount");
    return levelCount_;
}
