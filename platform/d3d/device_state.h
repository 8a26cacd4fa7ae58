#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/d3d9_states.h"

class IDirect3DBaseTexture9;
class IDirect3DIndexBuffer9;
class IDirect3DPixelShader9;
class IDirect3DSurface9;
class IDirect3DVertexBuffer9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;

namespace d3d9 {

constexpr uint32_t kRenderStateCount = 210;
constexpr uint32_t kSamplerStateCount = 14;
constexpr uint32_t kStageStateCount = 33;
constexpr uint32_t kMaxSamplers = 16;
constexpr uint32_t kMaxTextureStages = 8;
constexpr uint32_t kMaxStreams = 16;
constexpr uint32_t kVertexShaderConstants = 256;

struct StreamSource {
    IDirect3DVertexBuffer9* buffer;
    uint32_t offset;
    uint32_t stride;
};

// Groups of state whose change counters a back end compares with the ones it
// last applied, so that it sends only what changed.
enum class StateGroup : size_t {
    RenderStates,
    SamplerStates,
    StageStates,
    Textures,
    Streams,
    Indices,
    VertexInput,
    Shaders,
    VertexConstants,
    Viewport,
    Targets,
    Count,
};

// Everything a device holds: state values and bound objects. The device
// holds a reference on every bound object except its own back buffer and
// automatic depth buffer.
struct DeviceState {
    std::array<uint32_t, kRenderStateCount> renderStates{};
    std::array<std::array<uint32_t, kSamplerStateCount>, kMaxSamplers> samplerStates{};
    std::array<std::array<uint32_t, kStageStateCount>, kMaxTextureStages> stageStates{};
    std::array<IDirect3DBaseTexture9*, kMaxSamplers> textures{};
    std::array<StreamSource, kMaxStreams> streams{};
    IDirect3DIndexBuffer9* indices = nullptr;
    // The vertex input is either a declaration or a flexible vertex format.
    IDirect3DVertexDeclaration9* vertexDeclaration = nullptr;
    uint32_t fvf = 0;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    bool softwareVertexProcessing = false;
    std::array<std::array<float, 4>, kVertexShaderConstants> vertexShaderConstants{};
    // The registers written since a draw last reached the back end, which
    // need be compared with what it holds: [constantsFirst, constantsEnd).
    uint32_t constantsFirst = 0;
    uint32_t constantsEnd = kVertexShaderConstants;
    D3DVIEWPORT9 viewport{};
    IDirect3DSurface9* renderTarget = nullptr;
    IDirect3DSurface9* depthStencil = nullptr;
    bool inScene = false;
    std::array<uint64_t, static_cast<size_t>(StateGroup::Count)> changes{};

    void touch(StateGroup group) { ++changes[static_cast<size_t>(group)]; }
    void constantsWritten(uint32_t first, uint32_t end)
    {
        if (constantsFirst >= constantsEnd) {
            constantsFirst = first;
            constantsEnd = end;
        } else {
            constantsFirst = first < constantsFirst ? first : constantsFirst;
            constantsEnd = end > constantsEnd ? end : constantsEnd;
        }
        touch(StateGroup::VertexConstants);
    }
    void constantsSent() { constantsFirst = constantsEnd = 0; }
    uint64_t changeCount(StateGroup group) const { return changes[static_cast<size_t>(group)]; }
};

// True for the render-state numbers Direct3D 9 defines.
bool isRenderState(uint32_t state);
// True for the texture-stage-state numbers Direct3D 9 defines.
bool isTextureStageState(uint32_t state);

// Puts every render, sampler and texture-stage state to its documented
// Direct3D 9 default. Depth testing defaults to on only with a depth buffer.
void setDefaultStates(DeviceState& state, bool depthBuffer);

}  // namespace d3d9
