#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d/index_bounds.h"
#include "platform/d3d/resource9.h"

namespace d3d9 {

// Vertex and index buffers: bytes held in memory by the layer, locked by range.
class Buffer : public IDirect3DResource9 {
public:
    // Size 0 locks from the offset to the end; the range must lie inside.
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    HRESULT Unlock();

    uint32_t length() const { return static_cast<uint32_t>(bytes_.size()); }
    const uint8_t* data() const { return bytes_.data(); }
    bool isLocked() const { return locked_; }
    // Counts the locks granted so far: what was learnt from the bytes holds
    // while it stays the same.
    uint64_t revision() const { return revision_; }

protected:
    Buffer(IDirect3DDevice9* device, ObjectKind kind, std::string label, D3DRESOURCETYPE type, uint32_t length,
           D3DPOOL pool, uint32_t usage);

private:
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
    uint64_t revision_ = 0;
    uint32_t lockFlags_ = 0;
    uint32_t lockOffset_ = 0;
    uint32_t lockSize_ = 0;
};

}  // namespace d3d9

class IDirect3DVertexBuffer9 : public d3d9::Buffer {
public:
    uint32_t fvf() const { return fvf_; }

private:
    friend class IDirect3DDevice9;
    IDirect3DVertexBuffer9(IDirect3DDevice9* device, std::string label, uint32_t length, uint32_t usage,
                           uint32_t fvf, D3DPOOL pool);
    uint32_t fvf_;
};

class IDirect3DIndexBuffer9 : public d3d9::Buffer {
public:
    D3DFORMAT format() const { return format_; }
    uint32_t indexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }
    // The bounds of `count` (at least 1) indices from index `start` on, which
    // must lie inside the buffer. A draw repeats its range from frame to
    // frame: the bounds of the last range are kept until the next lock.
    d3d9::IndexBounds bounds(uint32_t start, uint32_t count) const;

private:
    friend class IDirect3DDevice9;
    IDirect3DIndexBuffer9(IDirect3DDevice9* device, std::string label, uint32_t length, uint32_t usage,
                          D3DFORMAT format, D3DPOOL pool);
    struct KnownBounds {
        uint64_t revision;
        uint32_t start;
        uint32_t count;
        d3d9::IndexBounds bounds;
    };

    D3DFORMAT format_;
    mutable KnownBounds known_{~uint64_t{0}, 0, 0, {}};
};
