#pragma once

#include "platform/d3d/d3d9.h"

#include <cstdint>

class L3DDevice;

// Buffer kinds.
constexpr std::uint32_t L3D_BUFFER_MANAGED = 0;
// In the default pool: written with discard locks and recreated after a
// device reset.
constexpr std::uint32_t L3D_BUFFER_DYNAMIC = 1;

// What vertex and index buffers share. A record's creator hands it out in a
// counted pointer; its device lists it without counting it. When the device
// is released first, the record keeps neither buffer nor device.
template <class D3DBuffer>
class L3DBufferRecord {
public:
    L3DBufferRecord() = default;
    L3DBufferRecord(const L3DBufferRecord&) = delete;
    L3DBufferRecord& operator=(const L3DBufferRecord&) = delete;

    // Writes min(n, size) bytes from the start of the buffer. A buffer that
    // cannot be locked is left as it was, with a warning.
    void SetData(const void* data, std::uint32_t n);

    // Releases the Direct3D buffer and forgets the device.
    void _Detach();
    // Releases the Direct3D buffer and keeps the device.
    void _ReleaseBuffer();

    L3DDevice* device = nullptr;
    D3DBuffer* buffer = nullptr;
    std::uint32_t kind = L3D_BUFFER_MANAGED;
    std::uint32_t size = 0;

protected:
    ~L3DBufferRecord() = default;
};

class L3DVBuffer : public L3DBufferRecord<IDirect3DVertexBuffer9> {
public:
    ~L3DVBuffer();

    // After a device reset: a dynamic buffer is made again (contents
    // undefined), which is fatal when it cannot be; managed ones keep theirs.
    void _Reset();

    std::uint32_t fvf = 0;
};

// 16-bit indices.
class L3DIBuffer : public L3DBufferRecord<IDirect3DIndexBuffer9> {
public:
    ~L3DIBuffer();

    // As L3DVBuffer::_Reset.
    void _Reset();
};
