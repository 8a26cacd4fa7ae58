#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/d3d/d3d9_caps.h"
#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/d3d9_results.h"
#include "platform/d3d/device_state.h"
#include "platform/win/wintypes.h"

class IDirect3DResource9;
class IDirect3DSurface9;

// The boundary between the Direct3D-9-shaped layer and what renders for it.
//
// The layer itself (IDirect3D9, IDirect3DDevice9 and their objects) checks
// every argument, keeps every state value and binding with Direct3D's
// reference counting, holds the pixels and bytes of every resource in memory
// (the levels of a managed texture only until the back end keeps them whole,
// see keepsTextureLevels), validates every draw against the data it reads,
// and writes the call log.
// A back end only answers questions about adapters and does the GPU work:
// it never sees an invalid call, and it may trust every range it is given.

namespace d3d9 {

class CallLog;
class DeviceChild;
class DeviceDriver;

// Arguments of a device creation, as the application gave them.
struct DeviceCreation {
    uint32_t adapter;
    D3DDEVTYPE deviceType;
    HWND focusWindow;
    uint32_t behaviorFlags;
};

// One draw call, checked by the layer: every index lies in
// [minIndex, minIndex + vertexCount) and every vertex it names, moved by
// baseVertex, lies inside each vertex source.
struct DrawCall {
    D3DPRIMITIVETYPE primitiveType;
    uint32_t primitiveCount;
    uint32_t indexCount;
    int32_t baseVertex;
    uint32_t minIndex;
    uint32_t vertexCount;
    // Buffer draws read indices from the bound index buffer, from here on.
    uint32_t startIndex;
    // User-pointer draws (null for buffer draws): stream 0 and the indices
    // come from the application's memory for the length of the call.
    const void* userVertices;
    uint32_t userStride;
    const void* userIndices;
    D3DFORMAT userIndexFormat;
};

// The adapters of the machine and the making of devices.
class Driver {
public:
    virtual ~Driver() = default;

    // The log the layer writes every application call to, or null.
    virtual CallLog* callLog() { return nullptr; }

    virtual uint32_t adapterCount() = 0;
    // The adapter argument of the calls below is always below adapterCount().
    virtual HRESULT adapterIdentifier(uint32_t adapter, D3DADAPTER_IDENTIFIER9& out) = 0;
    virtual HRESULT deviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9& out) = 0;
    virtual HRESULT displayMode(uint32_t adapter, D3DDISPLAYMODE& out) = 0;
    virtual uint32_t modeCount(uint32_t adapter, D3DFORMAT format) = 0;
    // `index` is below modeCount(adapter, format).
    virtual HRESULT mode(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE& out) = 0;
    virtual HRESULT checkDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, bool windowed) = 0;
    virtual HRESULT checkDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT format) = 0;
    virtual HRESULT checkDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;

    // Makes the back end of a device. A windowed device may be given a zero
    // back-buffer size or D3DFMT_UNKNOWN, which the back end completes from
    // the window and the desktop.
    virtual HRESULT createDevice(const DeviceCreation& creation, D3DPRESENT_PARAMETERS& params,
                                 std::unique_ptr<DeviceDriver>& out) = 0;
};

// The GPU side of one device.
class DeviceDriver {
public:
    virtual ~DeviceDriver() = default;

    virtual HRESULT testCooperativeLevel() = 0;
    // Called only when no default-pool resource is alive; may complete the
    // parameters as createDevice does. The layer then makes the new back
    // buffer and depth buffer and returns every state to its default.
    virtual HRESULT reset(D3DPRESENT_PARAMETERS& params) = 0;
    virtual HRESULT present() = 0;
    virtual uint32_t availableTextureMemory() = 0;
    virtual HRESULT evictManagedResources() = 0;

    // Every texture, surface (the device's own included; not the levels of a
    // texture), buffer, shader and vertex declaration is announced once when
    // made, before the application sees it, and once before it goes.
    virtual HRESULT createObject(DeviceChild& object) = 0;
    virtual void destroyObject(DeviceChild& object) = 0;

    // A lock of level `level` of a texture, of a surface (level 0) or of a
    // buffer is about to be granted; a failure is handed to the application.
    virtual HRESULT lock(IDirect3DResource9& resource, uint32_t level, uint32_t flags) = 0;
    // The application wrote `written` (pixels of the level) or a byte range.
    virtual void unlockSurface(IDirect3DResource9& resource, uint32_t level, const RECT& written) = 0;
    virtual void unlockBuffer(IDirect3DResource9& resource, uint32_t offset, uint32_t size) = 0;
    // Whether the back end keeps every texel of a managed texture's levels as
    // the layer last handed them over. The layer then holds no copy of a
    // level between its locks once the level has been written whole (a
    // texture would otherwise cost its texels twice), and has it read back
    // (readTextureLevel) when the level is locked again.
    virtual bool keepsTextureLevels() const = 0;
    // Writes what level `level` of a texture holds into `out`, in the layout
    // of the level's surface; asked only of a back end that keeps its levels.
    virtual void readTextureLevel(IDirect3DResource9& texture, uint32_t level, uint8_t* out) = 0;

    // Clears each rectangle (already cut to the viewport and the target) of
    // the bound render target and depth-stencil surface.
    virtual HRESULT clear(const DeviceState& state, std::span<const RECT> rects, uint32_t flags, D3DCOLOR color,
                          float z, uint32_t stencil) = 0;
    virtual HRESULT draw(const DeviceState& state, const DrawCall& call) = 0;
    // Copies a render target into a system-memory surface of the same size
    // and format.
    virtual HRESULT copyRenderTarget(IDirect3DSurface9& source, IDirect3DSurface9& destination) = 0;
    // Draws with the states as they stand are to come: the back end makes
    // what they need (its shader program for them) now, so that the first of
    // them finds it made. Fails when the states cannot be drawn with.
    virtual HRESULT validate(const DeviceState& state) = 0;
    // Drawing of many frames is to come: the back end takes now, outside any
    // frame, the storage that its user-pointer draws grow into.
    virtual void prepareStreams() = 0;
};

}  // namespace d3d9
