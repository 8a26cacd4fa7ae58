// Graphics device: the calls that set states and bindings, shader constants, the viewport and targets, and the scene.

#include "platform/d3d/device9.h"

namespace {

using d3d9::StateGroup;

// Binds `object` into `slot` with a reference, dropping what was there.
template <class T>
void bind(T*& slot, T* object)
{
    // Retaining the new object before dropping the old keeps the count above zero when the same
    // object is bound again.
    if (object) object->retain();
    T* previous = slot;
    slot = object;
    if (previous) previous->drop();
}

// Render targets and depth buffers: the device's own surfaces are bound
// without a reference.
void bindTarget(IDirect3DSurface9*& slot, IDirect3DSurface9* surface)
{
    const auto counted = [](IDirect3DSurface9* s) {
        return s && s->role() == IDirect3DSurface9::Role::Standalone;
    };
    if (counted(surface)) surface->retain();
    IDirect3DSurface9* previous = slot;
    slot = surface;
    // The old surface is dropped only if its role made it counted, matching the retain it got when
    // bound.
    if (counted(previous)) previous->drop();
}

// NaN fails both comparisons and so is rejected.
bool inUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (d3d9::isRenderState(state)) {
        hr = D3D_OK;
        // Setting an unchanged value succeeds without touching the group, so repeated sets mark
        // nothing as changed.
        if (state_.renderStates[state] != value) {
            state_.renderStates[state] = value;
            state_.touch(StateGroup::RenderStates);
        }
    }
    record(hr, "SetRenderState", state, value);
    return hr;
}

HRESULT IDirect3DDevice9::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (stage < d3d9::kMaxTextureStages && d3d9::isTextureStageState(type)) {
        hr = D3D_OK;
        if (state_.stageStates[stage][type] != value) {
            state_.stageStates[stage][type] = value;
            state_.touch(StateGroup::StageStates);
        }
    }
    record(hr, "SetTextureStageState", stage, type, value);
    return hr;
}

HRESULT IDirect3DDevice9::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    // Sampler states from `D3DSAMP_ADDRESSU` up to, but not including, `kSamplerStateCount` are
    // accepted.
    if (sampler < d3d9::kMaxSamplers && type >= D3DSAMP_ADDRESSU && type < d3d9::kSamplerStateCount) {
        hr = D3D_OK;
        if (state_.samplerStates[sampler][type] != value) {
            state_.samplerStates[sampler][type] = value;
            state_.touch(StateGroup::SamplerStates);
        }
    }
    record(hr, "SetSamplerState", sampler, type, value);
    return hr;
}

HRESULT IDirect3DDevice9::SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture)
{
    const HRESULT hr = setTexture(stage, texture);
    record(hr, "SetTexture", stage, texture);
    return hr;
}

HRESULT IDirect3DDevice9::setTexture(uint32_t stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= d3d9::kMaxSamplers) return D3DERR_INVALIDCALL;
    // A null texture unbinds the stage. A texture from another device, or one in the system-memory
    // or scratch pool, is rejected.
    if (texture && (texture->device() != this || texture->pool() == D3DPOOL_SYSTEMMEM ||
                    texture->pool() == D3DPOOL_SCRATCH)) {
        return D3DERR_INVALIDCALL;
    }
    if (state_.textures[stage] != texture) {
        bind(state_.textures[stage], texture);
        state_.touch(StateGroup::Textures);
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(uint32_t streamNumber, IDirect3DVertexBuffer9* streamData,
                                          uint32_t offsetInBytes, uint32_t stride)
{
    const HRESULT hr = setStreamSource(streamNumber, streamData, offsetInBytes, stride);
    record(hr, "SetStreamSource", streamNumber, streamData, offsetInBytes, stride);
    return hr;
}

HRESULT IDirect3DDevice9::setStreamSource(uint32_t streamNumber, IDirect3DVertexBuffer9* streamData,
                                          uint32_t offsetInBytes, uint32_t stride)
{
    // The offset and stride are stored unchecked, and `vertexRangeFits` tests them at draw time.
    // The group is touched even when nothing changed.
    if (streamNumber >= d3d9::kMaxStreams || (streamData && streamData->device() != this)) {
        return D3DERR_INVALIDCALL;
    }
    d3d9::StreamSource& stream = state_.streams[streamNumber];
    bind(stream.buffer, streamData);
    stream.offset = offsetInBytes;
    stream.stride = stride;
    state_.touch(StateGroup::Streams);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* indexData)
{
    const HRESULT hr = indexData && indexData->device() != this ? D3DERR_INVALIDCALL : D3D_OK;
    if (SUCCEEDED(hr) && state_.indices != indexData) {
        bind(state_.indices, indexData);
        state_.touch(StateGroup::Indices);
    }
    record(hr, "SetIndices", indexData);
    return hr;
}

HRESULT IDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    // Binding a declaration clears the FVF. A null declaration leaves neither layout, which the
    // indexed buffer draw then rejects.
    const HRESULT hr = declaration && declaration->device() != this ? D3DERR_INVALIDCALL : D3D_OK;
    if (SUCCEEDED(hr)) {
        bind(state_.vertexDeclaration, declaration);
        state_.fvf = 0;
        state_.touch(StateGroup::VertexInput);
    }
    record(hr, "SetVertexDeclaration", declaration);
    return hr;
}

HRESULT IDirect3DDevice9::SetFVF(uint32_t fvf)
{
    // A typed null is passed because `bind` deduces `T` from both arguments, and a bare `nullptr`
    // would conflict. Any FVF value is accepted here and judged at draw time by `fvfVertexSize`.
    IDirect3DVertexDeclaration9* none = nullptr;
    bind(state_.vertexDeclaration, none);
    state_.fvf = fvf;
    state_.touch(StateGroup::VertexInput);
    record(S_OK, "SetFVF", d3d9::Hex{fvf});
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9* shader)
{
    const HRESULT hr = shader && shader->device() != this ? D3DERR_INVALIDCALL : D3D_OK;
    if (SUCCEEDED(hr) && state_.vertexShader != shader) {
        bind(state_.vertexShader, shader);
        state_.touch(StateGroup::Shaders);
    }
    record(hr, "SetVertexShader", shader);
    return hr;
}

HRESULT IDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9* shader)
{
    const HRESULT hr = shader && shader->device() != this ? D3DERR_INVALIDCALL : D3D_OK;
    if (SUCCEEDED(hr) && state_.pixelShader != shader) {
        bind(state_.pixelShader, shader);
        state_.touch(StateGroup::Shaders);
    }
    record(hr, "SetPixelShader", shader);
    return hr;
}

HRESULT IDirect3DDevice9::SetVertexShaderConstantF(uint32_t startRegister, const float* constantData,
                                                   uint32_t vector4fCount)
{
    const HRESULT hr = setVertexShaderConstantF(startRegister, constantData, vector4fCount);
    record(hr, "SetVertexShaderConstantF", startRegister, vector4fCount);
    return hr;
}

HRESULT IDirect3DDevice9::setVertexShaderConstantF(uint32_t startRegister, const float* constantData,
                                                   uint32_t vector4fCount)
{
    // Widened so that a start near `UINT32_MAX` cannot wrap: `UINT32_MAX` + 2 would be 1 in 32
    // bits.
    if (uint64_t{startRegister} + vector4fCount > d3d9::kVertexShaderConstants) return D3DERR_INVALIDCALL;
    // A zero count succeeds even with null data, but only after the range check.
    if (vector4fCount == 0) return D3D_OK;
    if (!constantData) return D3DERR_INVALIDCALL;
    for (uint32_t i = 0; i < vector4fCount; ++i) {
        auto& target = state_.vertexShaderConstants[startRegister + i];
        // The data is read as four floats per register, `vector4fCount` × 4 floats in all.
        for (uint32_t c = 0; c < 4; ++c) target[c] = constantData[i * 4 + c];
    }
    // The written range is half-open, [startRegister, startRegister + vector4fCount).
    state_.constantsWritten(startRegister, startRegister + vector4fCount);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSoftwareVertexProcessing(int32_t software)
{
    const HRESULT hr = setSoftwareVertexProcessing(software);
    record(hr, "SetSoftwareVertexProcessing", software);
    return hr;
}

HRESULT IDirect3DDevice9::setSoftwareVertexProcessing(int32_t software)
{
    const bool wanted = software != 0;
    // Asking for the current setting succeeds even when the device is not in mixed mode.
    if (wanted == state_.softwareVertexProcessing) return D3D_OK;
    if (!isMixedMode()) return D3DERR_INVALIDCALL;
    state_.softwareVertexProcessing = wanted;
    state_.touch(StateGroup::Shaders);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport)
{
    const HRESULT hr = setViewport(viewport);
    if (viewport) {
        record(hr, "SetViewport", viewport->X, viewport->Y, viewport->Width, viewport->Height, viewport->MinZ,
               viewport->MaxZ);
    } else {
        record(hr, "SetViewport", viewport);
    }
    return hr;
}

HRESULT IDirect3DDevice9::setViewport(const D3DVIEWPORT9* viewport)
{
    // A viewport needs a bound render target and must lie within it with nonzero size. `X + Width`
    // is widened so it cannot wrap.
    if (!viewport || !state_.renderTarget) return D3DERR_INVALIDCALL;
    const IDirect3DSurface9& target = *state_.renderTarget;
    if (viewport->Width == 0 || viewport->Height == 0 ||
        uint64_t{viewport->X} + viewport->Width > target.width() ||
        uint64_t{viewport->Y} + viewport->Height > target.height()) {
        return D3DERR_INVALIDCALL;
    }
    if (!inUnitRange(viewport->MinZ) || !inUnitRange(viewport->MaxZ)) return D3DERR_INVALIDCALL;
    // A later `SetRenderTarget` replaces this viewport with the full target.
    state_.viewport = *viewport;
    state_.touch(StateGroup::Viewport);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport)
{
    const HRESULT hr = viewport ? D3D_OK : D3DERR_INVALIDCALL;
    record(hr, "GetViewport");
    if (SUCCEEDED(hr)) *viewport = state_.viewport;
    return hr;
}

HRESULT IDirect3DDevice9::BeginScene()
{
    const HRESULT hr = state_.inScene ? D3DERR_INVALIDCALL : D3D_OK;
    // The flag is set even when the call fails because a scene is already open, so the scene stays
    // open.
    state_.inScene = true;
    record(hr, "BeginScene");
    return hr;
}

HRESULT IDirect3DDevice9::EndScene()
{
    const HRESULT hr = state_.inScene ? D3D_OK : D3DERR_INVALIDCALL;
    // The flag is cleared even when no scene was open.
    state_.inScene = false;
    record(hr, "EndScene");
    return hr;
}

HRESULT IDirect3DDevice9::SetRenderTarget(uint32_t index, IDirect3DSurface9* renderTarget)
{
    const HRESULT hr = setRenderTarget(index, renderTarget);
    record(hr, "SetRenderTarget", index, renderTarget);
    return hr;
}

HRESULT IDirect3DDevice9::setRenderTarget(uint32_t index, IDirect3DSurface9* renderTarget)
{
    // Only target 0 exists, and a null surface is rejected, so the render target cannot be
    // unbound.
    if (index != 0 || !renderTarget || renderTarget->device() != this ||
        !(renderTarget->usage() & D3DUSAGE_RENDERTARGET)) {
        return D3DERR_INVALIDCALL;
    }
    bindTarget(state_.renderTarget, renderTarget);
    // Resets the viewport to the whole new target with depth 0 to 1.
    state_.viewport = D3DVIEWPORT9{0, 0, renderTarget->width(), renderTarget->height(), 0.0f, 1.0f};
    state_.touch(StateGroup::Targets);
    state_.touch(StateGroup::Viewport);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(uint32_t index, IDirect3DSurface9** renderTarget)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (index == 0 && renderTarget) {
        *renderTarget = state_.renderTarget;
        // With no bound target, this gives not found and a null out pointer. Whenever a surface is
        // returned, whatever its role, it is retained.
        hr = *renderTarget ? D3D_OK : D3DERR_NOTFOUND;
        if (*renderTarget) (*renderTarget)->retain();
    }
    record(hr, "GetRenderTarget", index);
    return hr;
}

HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* depthStencil)
{
    const HRESULT hr = setDepthStencilSurface(depthStencil);
    record(hr, "SetDepthStencilSurface", depthStencil);
    return hr;
}

HRESULT IDirect3DDevice9::setDepthStencilSurface(IDirect3DSurface9* depthStencil)
{
    // A null surface unbinds the depth buffer, after which depth or stencil clears fail.
    if (depthStencil && (depthStencil->device() != this || !(depthStencil->usage() & D3DUSAGE_DEPTHSTENCIL))) {
        return D3DERR_INVALIDCALL;
    }
    bindTarget(state_.depthStencil, depthStencil);
    state_.touch(StateGroup::Targets);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** depthStencil)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (depthStencil) {
        *depthStencil = state_.depthStencil;
        hr = *depthStencil ? D3D_OK : D3DERR_NOTFOUND;
        // A returned surface is retained whatever its role, and an empty slot gives not found.
        if (*depthStencil) (*depthStencil)->retain();
    }
    record(hr, "GetDepthStencilSurface");
    return hr;
}
