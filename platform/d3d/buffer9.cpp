// Graphics device: vertex and index buffers locked by range, and the smallest and largest index of a run of indices.

#include "platform/d3d/buffer9.h"

#include "platform/d3d/device9.h"

namespace d3d9 {

Buffer::Buffer(IDirect3DDevice9* device, ObjectKind kind, std::string label, D3DRESOURCETYPE type, uint32_t length,
               D3DPOOL pool, uint32_t usage)
    : IDirect3DResource9(device, kind, std::move(label), type, pool, usage), bytes_(length, 0)
{
}

HRESULT Buffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    HRESULT hr = D3D_OK;
    // A size of zero locks through to the end of the buffer. Otherwise the end is computed in 64
    // bits, so offset 0xFFFFFFF0 with size 0x20 gives a value past any 32-bit length.
    const uint64_t end = size == 0 ? bytes_.size() : uint64_t{offset} + size;
    // A null out pointer, a second Lock before Unlock, or a range past the bytes is refused
    // without calling the driver.
    if (!data || locked_ || offset > bytes_.size() || end > bytes_.size() || end < offset) {
        hr = D3DERR_INVALIDCALL;
    } else {
        hr = device()->driver().lock(*this, 0, flags);
    }
    record(hr, "Lock", offset, size, Hex{flags});
    if (FAILED(hr)) return hr;
    *data = bytes_.data() + offset;
    locked_ = true;
    // Each lock bumps the revision, which makes bounds() recompute index bounds that may have been
    // cached before the bytes changed.
    ++revision_;
    lockFlags_ = flags;
    lockOffset_ = offset;
    // The resolved size is stored, so a zero-size lock passes the whole tail of the buffer to the
    // driver on Unlock.
    lockSize_ = static_cast<uint32_t>(end - offset);
    return D3D_OK;
}

HRESULT Buffer::Unlock()
{
    const HRESULT hr = locked_ ? D3D_OK : D3DERR_INVALIDCALL;
    record(hr, "Unlock");
    if (FAILED(hr)) return hr;
    locked_ = false;
    // Read-only locks are not reported to the driver on Unlock.
    if (!(lockFlags_ & D3DLOCK_READONLY)) device()->driver().unlockBuffer(*this, lockOffset_, lockSize_);
    return D3D_OK;
}

}  // namespace d3d9

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(IDirect3DDevice9* device, std::string label, uint32_t length,
                                               uint32_t usage, uint32_t fvf, D3DPOOL pool)
    : Buffer(device, d3d9::ObjectKind::VertexBuffer, std::move(label), D3DRTYPE_VERTEXBUFFER, length, pool, usage),
      fvf_(fvf)
{
}

IDirect3DIndexBuffer9::IDirect3DIndexBuffer9(IDirect3DDevice9* device, std::string label, uint32_t length,
                                             uint32_t usage, D3DFORMAT format, D3DPOOL pool)
    : Buffer(device, d3d9::ObjectKind::IndexBuffer, std::move(label), D3DRTYPE_INDEXBUFFER, length, pool, usage),
      format_(format)
{
}

d3d9::IndexBounds IDirect3DIndexBuffer9::bounds(uint32_t start, uint32_t count) const
{
    // Cached bounds are reused only for the same revision, start and count. A new lock or a
    // different range recomputes them.
    if (known_.revision != revision() || known_.start != start || known_.count != count) {
        known_ = KnownBounds{revision(), start, count,
                             d3d9::indexBounds(data() + uint64_t{start} * indexSize(), format_, count)};
    }
    return known_.bounds;
}
