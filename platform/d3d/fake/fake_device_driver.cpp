// Graphics device, fake back end: a device's GPU side (scripted answers, object counts, copies of draws, clears).

#include "platform/d3d/fake/fake_device_driver.h"

#include <cstring>

#include "platform/d3d/buffer9.h"
#include "platform/d3d/surface9.h"

namespace d3d9 {

namespace {

// Maps an object kind to the scripted call that decides its creation result. Vertex and pixel
// shaders share CreateShader, so a scripted failure hits either kind. A value outside the enum
// falls through to CreateSurface.
FakeCall creationCall(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Texture: return FakeCall::CreateTexture;
    case ObjectKind::Surface: return FakeCall::CreateSurface;
    case ObjectKind::VertexBuffer: return FakeCall::CreateVertexBuffer;
    case ObjectKind::IndexBuffer: return FakeCall::CreateIndexBuffer;
    case ObjectKind::VertexShader:
    case ObjectKind::PixelShader: return FakeCall::CreateShader;
    case ObjectKind::VertexDeclaration: return FakeCall::CreateVertexDeclaration;
    }
    return FakeCall::CreateSurface;
}

// memcpy reads an index without any alignment requirement, in native byte order. Index `at` of a
// 16-bit buffer is read from byte 2*at; at 3, for example, reads bytes 6 and 7.
uint32_t readIndex(const uint8_t* indices, D3DFORMAT format, uint32_t at)
{
    if (format == D3DFMT_INDEX32) {
        uint32_t value = 0;
        std::memcpy(&value, indices + size_t{at} * 4, 4);
        return value;
    }
    uint16_t value = 0;
    std::memcpy(&value, indices + size_t{at} * 2, 2);
    return value;
}

}  // namespace

// Only windowed parameters are completed. A zero width or height takes the window's client size,
// and D3DFMT_UNKNOWN takes the adapter's desktop format when one is scripted. Fullscreen
// parameters pass through unchanged.
void completeFakeParameters(FakeSystem& system, uint32_t adapter, HWND window, D3DPRESENT_PARAMETERS& params)
{
    if (!params.Windowed) return;
    uint32_t width = 0, height = 0;
    system.clientSize(window, width, height);
    if (params.BackBufferWidth == 0) params.BackBufferWidth = width;
    if (params.BackBufferHeight == 0) params.BackBufferHeight = height;
    const auto& desktop = system.adapters[adapter].displayMode;
    if (params.BackBufferFormat == D3DFMT_UNKNOWN && desktop) params.BackBufferFormat = desktop->Format;
}

// liveDevices rises here and falls in the destructor, so a test can see whether every device back
// end has gone.
FakeDeviceDriver::FakeDeviceDriver(std::shared_ptr<FakeSystem> system, uint32_t adapter, HWND window)
    : system_(std::move(system)), adapter_(adapter), window_(window)
{
    ++system_->liveDevices;
}

FakeDeviceDriver::~FakeDeviceDriver() { --system_->liveDevices; }

HRESULT FakeDeviceDriver::testCooperativeLevel() { return system_->answer(FakeCall::TestCooperativeLevel); }

// Parameters are completed only when the scripted answer succeeds.
HRESULT FakeDeviceDriver::reset(D3DPRESENT_PARAMETERS& params)
{
    const HRESULT hr = system_->answer(FakeCall::Reset);
    if (SUCCEEDED(hr)) completeFakeParameters(*system_, adapter_, window_, params);
    return hr;
}

HRESULT FakeDeviceDriver::present()
{
    const HRESULT hr = system_->answer(FakeCall::Present);
    if (SUCCEEDED(hr)) ++system_->presents;
    return hr;
}

uint32_t FakeDeviceDriver::availableTextureMemory() { return system_->availableTextureMemory; }

HRESULT FakeDeviceDriver::evictManagedResources()
{
    const HRESULT hr = system_->answer(FakeCall::EvictManagedResources);
    if (SUCCEEDED(hr)) ++system_->evictions;
    return hr;
}

// An object is counted only when its scripted creation succeeds.
HRESULT FakeDeviceDriver::createObject(DeviceChild& object)
{
    const HRESULT hr = system_->answer(creationCall(object.kind()));
    if (SUCCEEDED(hr)) system_->objectCreated(object.kind());
    return hr;
}

void FakeDeviceDriver::destroyObject(DeviceChild& object) { system_->objectDestroyed(object.kind()); }

HRESULT FakeDeviceDriver::lock(IDirect3DResource9&, uint32_t, uint32_t) { return system_->answer(FakeCall::Lock); }

// The written data is ignored; each surface or buffer unlock only adds one to uploads.
void FakeDeviceDriver::unlockSurface(IDirect3DResource9&, uint32_t, const RECT&) { ++system_->uploads; }

void FakeDeviceDriver::unlockBuffer(IDirect3DResource9&, uint32_t, uint32_t) { ++system_->uploads; }

// Only a target clear changes pixels; z and stencil are ignored. If the target format cannot be
// packed, the scripted result is returned with the pixels untouched. The rectangles arrive already
// cut to the target, so every write stays inside it. With a pitch of 256 and 4-byte pixels, for
// example, pixel (2, 1) lands at byte 264.
HRESULT FakeDeviceDriver::clear(const DeviceState& state, std::span<const RECT> rects, uint32_t flags,
                                D3DCOLOR color, float, uint32_t)
{
    const HRESULT hr = system_->answer(FakeCall::Clear);
    if (FAILED(hr) || !(flags & D3DCLEAR_TARGET)) return hr;
    IDirect3DSurface9& target = *state.renderTarget;
    uint8_t pixel[4] = {};
    if (!packColor(target.format(), color, pixel)) return hr;
    const uint32_t bytes = target.formatInfo().blockBytes;
    const uint32_t pitch = target.layout().pitch;
    uint8_t* bits = target.bits();
    for (const RECT& rect : rects) {
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            uint8_t* row = bits + size_t(y) * pitch;
            for (int32_t x = rect.left; x < rect.right; ++x) std::memcpy(row + size_t(x) * bytes, pixel, bytes);
        }
    }
    return hr;
}

// Keeps a copy of the state on every call and always succeeds, with no scripted answer.
HRESULT FakeDeviceDriver::validate(const DeviceState& state)
{
    system_->validated.push_back(state);
    return D3D_OK;
}

// For user-pointer draws, only the vertices in [minIndex, minIndex + vertexCount) are copied. With
// minIndex 2, 3 vertices and a stride of 16, for example, that is bytes 32 to 80. Buffer draws
// copy no vertices and keep stream 0's stride; their indices start at startIndex in the bound
// index buffer. An indexCount of 0 leaves the index list empty.
HRESULT FakeDeviceDriver::draw(const DeviceState& state, const DrawCall& call)
{
    const HRESULT hr = system_->answer(FakeCall::Draw);
    if (FAILED(hr)) return hr;
    FakeDraw draw{call.primitiveType, call.primitiveCount, call.baseVertex, call.minIndex, call.vertexCount,
                  call.userVertices != nullptr, 0, {}, {}, state};
    const uint8_t* indices = nullptr;
    D3DFORMAT indexFormat = call.userIndexFormat;
    if (draw.userPointers) {
        indices = static_cast<const uint8_t*>(call.userIndices);
        draw.stride = call.userStride;
        const auto* vertices = static_cast<const uint8_t*>(call.userVertices);
        draw.vertices.assign(vertices + size_t{call.minIndex} * call.userStride,
                             vertices + (size_t{call.minIndex} + call.vertexCount) * call.userStride);
    } else {
        const IDirect3DIndexBuffer9& buffer = *state.indices;
        indexFormat = buffer.format();
        indices = buffer.data() + size_t{call.startIndex} * buffer.indexSize();
        draw.stride = state.streams[0].stride;
    }
    draw.indices.reserve(call.indexCount);
    for (uint32_t i = 0; i < call.indexCount; ++i) draw.indices.push_back(readIndex(indices, indexFormat, i));
    system_->draws.push_back(std::move(draw));
    return hr;
}

HRESULT FakeDeviceDriver::copyRenderTarget(IDirect3DSurface9& source, IDirect3DSurface9& destination)
{
    const HRESULT hr = system_->answer(FakeCall::CopyRenderTarget);
    // Copies the source's full byte size, relying on the destination having the same size and
    // format.
    if (SUCCEEDED(hr)) std::memcpy(destination.bits(), source.bits(), source.layout().bytes);
    return hr;
}

}  // namespace d3d9
