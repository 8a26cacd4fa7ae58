#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d/d3d9_formats.h"
#include "platform/d3d/d3d9_results.h"
#include "platform/d3d/object9.h"

// Resources: objects with a memory pool, a usage and a priority.
class IDirect3DResource9 : public d3d9::DeviceChild {
public:
    // Managed resources keep the priority and return the previous one; other
    // pools ignore it and return 0.
    uint32_t SetPriority(uint32_t priority);

    D3DRESOURCETYPE resourceType() const { return type_; }
    D3DPOOL pool() const { return pool_; }
    uint32_t usage() const { return usage_; }

protected:
    IDirect3DResource9(IDirect3DDevice9* device, d3d9::ObjectKind kind, std::string label, D3DRESOURCETYPE type,
                       D3DPOOL pool, uint32_t usage, bool holdsDevice = true);

private:
    D3DRESOURCETYPE type_;
    D3DPOOL pool_;
    uint32_t usage_;
    uint32_t priority_ = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    uint32_t GetLevelCount();

    uint32_t levelCount() const { return levelCount_; }

protected:
    IDirect3DBaseTexture9(IDirect3DDevice9* device, std::string label, D3DPOOL pool, uint32_t usage,
                          uint32_t levelCount);

private:
    uint32_t levelCount_;
};
