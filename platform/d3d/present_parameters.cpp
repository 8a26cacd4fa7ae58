// Graphics device: present parameters checked before a back end completes them, and completed after it.

#include "platform/d3d/present_parameters.h"

#include "platform/d3d/format_info.h"

namespace d3d9 {

namespace {

constexpr uint32_t kMaxBackBuffers = 3;

// Compressed, depth and index formats are all excluded, so only plain colour formats pass.
bool isColourFormat(D3DFORMAT format)
{
    const FormatInfo* info = findFormat(format);
    return info && !info->compressed && info->depthBits == 0 && format != D3DFMT_INDEX16 &&
           format != D3DFMT_INDEX32;
}

bool isDepthFormat(D3DFORMAT format)
{
    const FormatInfo* info = findFormat(format);
    return info && info->depthBits > 0;
}

bool validSize(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension;
}

}  // namespace

HRESULT checkPresentParameters(const D3DPRESENT_PARAMETERS& params)
{
    // Only values inside the range from discard to copy are accepted.
    if (params.SwapEffect < D3DSWAPEFFECT_DISCARD || params.SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
    if (params.BackBufferCount > kMaxBackBuffers) return D3DERR_INVALIDCALL;
    if (params.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    // Size and format are checked here only for full screen; a windowed request may leave them
    // zero for the back end to complete.
    if (!params.Windowed && (!validSize(params.BackBufferWidth, params.BackBufferHeight) ||
                             !isColourFormat(params.BackBufferFormat))) {
        return D3DERR_INVALIDCALL;
    }
    if (params.EnableAutoDepthStencil && !isDepthFormat(params.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT completePresentParameters(D3DPRESENT_PARAMETERS& params)
{
    // After the back end, size and format must be valid in either mode.
    if (!validSize(params.BackBufferWidth, params.BackBufferHeight) || !isColourFormat(params.BackBufferFormat)) {
        return D3DERR_INVALIDCALL;
    }
    // A count of 0 means one back buffer.
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
    return D3D_OK;
}

}  // namespace d3d9
