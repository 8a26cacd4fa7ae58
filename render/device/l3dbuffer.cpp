#include "render/device/l3dbuffer.h"

#include "base/lerr/lerr.h"
#include "render/device/l3ddevice.h"

#include <algorithm>
#include <cstring>

template <class D3DBuffer>
void L3DBufferRecord<D3DBuffer>::SetData(const void* data, std::uint32_t n)
{
    void* bits = nullptr;
    // A discard lock on a dynamic buffer gets fresh memory from the driver instead of waiting for
    // the GPU to finish with the old contents.
    const std::uint32_t flags = kind == L3D_BUFFER_DYNAMIC ? D3DLOCK_DISCARD : 0;
    // Offset and size 0 lock the whole buffer.
    if (!buffer || FAILED(buffer->Lock(0, 0, &bits, flags)) || !bits) {
        lErrWarning("[L3DVBuffer::SetData] バッファをロックできませんでした");
        return;
    }
    // For example, n 100 with size 64 copies 64 bytes; n 0 copies nothing but still locks and
    // unlocks.
    const std::uint32_t count = std::min(n, size);
    if (count != 0)
        std::memcpy(bits, data, count);
    buffer->Unlock();
}

template <class D3DBuffer>
void L3DBufferRecord<D3DBuffer>::_ReleaseBuffer()
{
    if (buffer) {
        buffer->Release();
        buffer = nullptr;
    }
}

template <class D3DBuffer>
void L3DBufferRecord<D3DBuffer>::_Detach()
{
    _ReleaseBuffer();
    device = nullptr;
}

template class L3DBufferRecord<IDirect3DVertexBuffer9>;
template class L3DBufferRecord<IDirect3DIndexBuffer9>;

L3DVBuffer::~L3DVBuffer()
{
    // The owner is saved first because _Detach clears `device`; without this the record would stay
    // on the device's list after destruction.
    L3DDevice* owner = device;
    _Detach();
    if (owner)
        owner->_RemoveVBuffer(this);
}

L3DIBuffer::~L3DIBuffer()
{
    L3DDevice* owner = device;
    _Detach();
    if (owner)
        owner->_RemoveIBuffer(this);
}

void L3DVBuffer::_Reset()
{
    // Managed buffers, and records whose device has been released, keep what they have.
    if (kind != L3D_BUFFER_DYNAMIC || !device)
        return;
    _ReleaseBuffer();
    // Size and FVF come from the record, so the new buffer matches the one just released.
    if (FAILED(device->device->CreateVertexBuffer(size, device->_BufferUsage() | D3DUSAGE_DYNAMIC, fvf,
                                                  D3DPOOL_DEFAULT, &buffer, nullptr))) {
        // The record holds no buffer when the fatal error is reported.
        buffer = nullptr;
        lErrFatal("[L3DVBuffer::_Reset] ビデオメモリが不足しています");
    }
}

void L3DIBuffer::_Reset()
{
    if (kind != L3D_BUFFER_DYNAMIC || !device)
        return;
    _ReleaseBuffer();
    if (FAILED(device->device->CreateIndexBuffer(size, device->_BufferUsage() | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16,
                                                 D3DPOOL_DEFAULT, &buffer, nullptr))) {
        buffer = nullptr;
        lErrFatal("[L3DIBuffer::_Reset] ビデオメモリが不足しています");
    }
}
