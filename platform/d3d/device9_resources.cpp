// Graphics device: the calls that make textures, buffers, surfaces, declarations and shaders, and read back a target.

#include <algorithm>

#include "platform/d3d/device9.h"
#include "platform/d3d/present_parameters.h"
#include "platform/d3d/vertex_format.h"

namespace {

// Zero is excluded. 64 & 63 is 0, so 64 passes; 96 & 95 is 64, so 96 fails.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool isIndexFormat(D3DFORMAT format) { return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32; }

// Accepts only pool values not above `D3DPOOL_SCRATCH` in the enumeration's order.
bool validPool(D3DPOOL pool) { return pool <= D3DPOOL_SCRATCH; }

bool isEndElement(const D3DVERTEXELEMENT9& element)
{
    // The end marker is matched on `Stream` and `Type` alone, and its other fields are ignored.
    return element.Stream == D3DDECL_END.Stream && element.Type == D3DDECL_END.Type;
}

}  // namespace

HRESULT IDirect3DDevice9::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                        HANDLE* sharedHandle)
{
    const HRESULT hr = createTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
    // `*texture` is read only on success, since it is left null or unset on failure.
    recordCreated(hr, SUCCEEDED(hr) ? *texture : nullptr, "CreateTexture", width, height, levels, d3d9::Hex{usage},
                  format, pool);
    return hr;
}

HRESULT IDirect3DDevice9::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                        HANDLE* sharedHandle)
{
    // Any non-null shared handle is rejected. Once the out pointer is known to be non-null it is
    // cleared, so each later failure leaves it null.
    if (!texture || sharedHandle || !validPool(pool)) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const d3d9::FormatInfo* info = d3d9::findFormat(format);
    // Rejects unknown formats, depth formats and the two index formats.
    if (!info || info->depthBits > 0 || isIndexFormat(format)) return D3DERR_INVALIDCALL;
    // A zero cap imposes no caps limit, but `kMaxDimension` still bounds the size either way.
    const uint32_t maxWidth = caps_.MaxTextureWidth ? std::min(caps_.MaxTextureWidth, d3d9::kMaxDimension)
                                                    : d3d9::kMaxDimension;
    const uint32_t maxHeight = caps_.MaxTextureHeight ? std::min(caps_.MaxTextureHeight, d3d9::kMaxDimension)
                                                      : d3d9::kMaxDimension;
    if (width == 0 || height == 0 || width > maxWidth || height > maxHeight) return D3DERR_INVALIDCALL;
    if ((caps_.TextureCaps & D3DPTEXTURECAPS_POW2) && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return D3DERR_INVALIDCALL;
    }
    if ((caps_.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height) return D3DERR_INVALIDCALL;
    // Compressed formats need both sides divisible by 4: 64×36 passes, 64×30 fails.
    if (info->compressed && (width % 4 != 0 || height % 4 != 0)) return D3DERR_INVALIDCALL;
    // Only the dynamic and render-target usage bits are accepted. A render target also needs the
    // default pool and an uncompressed format.
    if (usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || info->compressed)) return D3DERR_INVALIDCALL;
    const uint32_t fullChain = d3d9::fullMipLevelCount(width, height);
    // Asking for more levels than the full chain fails. A `levels` of 0 below asks for the full
    // chain.
    if (levels > fullChain) return D3DERR_INVALIDCALL;

    auto* made = new IDirect3DTexture9(this, nextLabel(), *info, width, height, levels ? levels : fullChain, pool,
                                       usage);
    // The out pointer is set only when `adopt` succeeds.
    const HRESULT hr = adopt(made);
    if (FAILED(hr)) return hr;
    *texture = made;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle)
{
    const HRESULT hr = createVertexBuffer(length, usage, fvf, pool, buffer, sharedHandle);
    recordCreated(hr, SUCCEEDED(hr) ? *buffer : nullptr, "CreateVertexBuffer", length, d3d9::Hex{usage},
                  d3d9::Hex{fvf}, pool);
    return hr;
}

HRESULT IDirect3DDevice9::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle)
{
    // A zero length is rejected along with a null out pointer, a shared handle or a bad pool.
    if (!buffer || sharedHandle || !validPool(pool) || length == 0) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    // An oversized buffer reports out of video memory rather than an invalid call.
    if (length > d3d9::kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    auto* made = new IDirect3DVertexBuffer9(this, nextLabel(), length, usage, fvf, pool);
    const HRESULT hr = adopt(made);
    if (FAILED(hr)) return hr;
    *buffer = made;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle)
{
    const HRESULT hr = createIndexBuffer(length, usage, format, pool, buffer, sharedHandle);
    recordCreated(hr, SUCCEEDED(hr) ? *buffer : nullptr, "CreateIndexBuffer", length, d3d9::Hex{usage}, format,
                  pool);
    return hr;
}

HRESULT IDirect3DDevice9::createIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle)
{
    // Index buffers take only `D3DFMT_INDEX16` or `D3DFMT_INDEX32`.
    if (!buffer || sharedHandle || !validPool(pool) || length == 0 || !isIndexFormat(format)) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    if (length > d3d9::kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    auto* made = new IDirect3DIndexBuffer9(this, nextLabel(), length, usage, format, pool);
    const HRESULT hr = adopt(made);
    if (FAILED(hr)) return hr;
    *buffer = made;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality,
                                                    int32_t discard, IDirect3DSurface9** surface,
                                                    HANDLE* sharedHandle)
{
    const d3d9::FormatInfo* info = d3d9::findFormat(format);
    HRESULT hr = D3DERR_INVALIDCALL;
    // Only depth formats without multisampling are accepted. The surface always gets the default
    // pool and depth-stencil usage, while `multisampleQuality` and `discard` are only recorded.
    if (info && info->depthBits > 0 && multiSample == D3DMULTISAMPLE_NONE) {
        hr = createSurface(width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, surface, sharedHandle);
    }
    recordCreated(hr, SUCCEEDED(hr) ? *surface : nullptr, "CreateDepthStencilSurface", width, height, format,
                  multiSample, multisampleQuality, discard);
    return hr;
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                      D3DPOOL pool, IDirect3DSurface9** surface,
                                                      HANDLE* sharedHandle)
{
    const d3d9::FormatInfo* info = d3d9::findFormat(format);
    HRESULT hr = D3DERR_INVALIDCALL;
    // `createSurface` uses the format info without a null check, so each caller checks the format
    // first. Here depth and index formats and the managed pool are excluded.
    if (info && info->depthBits == 0 && !isIndexFormat(format) && pool != D3DPOOL_MANAGED) {
        hr = createSurface(width, height, format, pool, 0, surface, sharedHandle);
    }
    recordCreated(hr, SUCCEEDED(hr) ? *surface : nullptr, "CreateOffscreenPlainSurface", width, height, format,
                  pool);
    return hr;
}

HRESULT IDirect3DDevice9::createSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        uint32_t usage, IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    if (!surface || sharedHandle || !validPool(pool)) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const d3d9::FormatInfo* info = d3d9::findFormat(format);
    // Surfaces are bounded only by `kMaxDimension`, not by the texture caps.
    if (width == 0 || height == 0 || width > d3d9::kMaxDimension || height > d3d9::kMaxDimension) {
        return D3DERR_INVALIDCALL;
    }
    if (info->compressed && (width % 4 != 0 || height % 4 != 0)) return D3DERR_INVALIDCALL;
    // Surfaces made here have the `Standalone` role, so `bindTarget` reference-counts them when
    // bound as targets.
    auto* made = new IDirect3DSurface9(this, nextLabel(), IDirect3DSurface9::Role::Standalone, *info, width, height,
                                       pool, usage);
    const HRESULT hr = adopt(made);
    if (FAILED(hr)) return hr;
    *surface = made;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface)
{
    const HRESULT hr = getRenderTargetData(renderTarget, destSurface);
    record(hr, "GetRenderTargetData", renderTarget, destSurface);
    return hr;
}

HRESULT IDirect3DDevice9::getRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface)
{
    // Both surfaces must be non-null and belong to this device.
    if (!renderTarget || !destSurface || renderTarget->device() != this || destSurface->device() != this) {
        return D3DERR_INVALIDCALL;
    }
    // The source must have render-target usage. The destination must be in system memory and
    // unlocked.
    if (!(renderTarget->usage() & D3DUSAGE_RENDERTARGET) || destSurface->pool() != D3DPOOL_SYSTEMMEM ||
        destSurface->isLocked()) {
        return D3DERR_INVALIDCALL;
    }
    // Size and format must match exactly, since no conversion or scaling is done.
    if (renderTarget->width() != destSurface->width() || renderTarget->height() != destSurface->height() ||
        renderTarget->format() != destSurface->format()) {
        return D3DERR_INVALIDCALL;
    }
    return driver_->copyRenderTarget(*renderTarget, *destSurface);
}

HRESULT IDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration)
{
    const HRESULT hr = createVertexDeclaration(elements, declaration);
    recordCreated(hr, SUCCEEDED(hr) ? *declaration : nullptr, "CreateVertexDeclaration", elements);
    return hr;
}

HRESULT IDirect3DDevice9::createVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration)
{
    if (!elements || !declaration) return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    uint32_t count = 0;
    while (count < MAXD3DDECLLENGTH && !isEndElement(elements[count])) ++count;
    // The scan stops at the first end marker or after `MAXD3DDECLLENGTH` elements. In the second
    // case the element at that index must be the marker, so `MAXD3DDECLLENGTH` elements plus an
    // end marker is the longest list accepted.
    if (!isEndElement(elements[count])) return D3DERR_INVALIDCALL;
    for (uint32_t i = 0; i < count; ++i) {
        const D3DVERTEXELEMENT9& element = elements[i];
        // Each element needs a stream below `kMaxStreams`, a type with a known nonzero size and
        // the default method.
        if (element.Stream >= d3d9::kMaxStreams || d3d9::declarationTypeSize(element.Type) == 0 ||
            element.Method != D3DDECLMETHOD_DEFAULT) {
            return D3DERR_INVALIDCALL;
        }
    }
    // The span stops before the end marker, so the declaration holds `count` elements.
    auto* made = new IDirect3DVertexDeclaration9(this, nextLabel(), std::span(elements, count));
    const HRESULT hr = adopt(made);
    if (FAILED(hr)) return hr;
    *declaration = made;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexShader(const uint32_t* function, IDirect3DVertexShader9** shader,
                                             size_t functionSize)
{
    d3d9::Shader* made = nullptr;
    const HRESULT hr = shader ? createShader(d3d9::ShaderKind::Vertex, function, functionSize, &made)
                              : D3DERR_INVALIDCALL;
    // With a non-null out pointer, the result is written even on failure, where `made` is still
    // null.
    if (shader) *shader = static_cast<IDirect3DVertexShader9*>(made);
    recordCreated(hr, made, "CreateVertexShader", function, functionSize);
    return hr;
}

HRESULT IDirect3DDevice9::CreatePixelShader(const uint32_t* function, IDirect3DPixelShader9** shader,
                                            size_t functionSize)
{
    d3d9::Shader* made = nullptr;
    const HRESULT hr = shader ? createShader(d3d9::ShaderKind::Pixel, function, functionSize, &made)
                              : D3DERR_INVALIDCALL;
    if (shader) *shader = static_cast<IDirect3DPixelShader9*>(made);
    recordCreated(hr, made, "CreatePixelShader", function, functionSize);
    return hr;
}

HRESULT IDirect3DDevice9::createShader(d3d9::ShaderKind kind, const uint32_t* function, size_t functionSize,
                                       d3d9::Shader** shader)
{
    // `measureShader` gives the shader's token count, and 0 marks an unusable function. The tokens
    // are then taken as a span over the caller's array.
    const size_t tokenCount = d3d9::measureShader(kind, function, functionSize);
    if (tokenCount == 0) return D3DERR_INVALIDCALL;
    const std::span<const uint32_t> tokens(function, tokenCount);
    d3d9::Shader* made = nullptr;
    if (kind == d3d9::ShaderKind::Vertex) {
        made = new IDirect3DVertexShader9(this, nextLabel(), tokens);
    } else {
        made = new IDirect3DPixelShader9(this, nextLabel(), tokens);
    }
    const HRESULT hr = adopt(made);
    if (FAILED(hr)) return hr;
    *shader = made;
    return D3D_OK;
}
