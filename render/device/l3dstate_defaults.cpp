// The defaults of the render and stage states as the engine caches them.
#include "render/device/l3dstatecache.h"

#include "platform/d3d/render_state_defaults.h"

#include <algorithm>
#include <array>

namespace {

// The device's documented defaults as the engine caches them: ZENABLE on,
// LIGHTING off (the engine never lights through the fixed pipeline), and
// neither POINTSIZE nor DEBUGMONITORTOKEN, which the engine does not support.
constexpr bool engineSupports(D3DRENDERSTATETYPE state)
{
    return state != D3DRS_POINTSIZE && state != D3DRS_DEBUGMONITORTOKEN;
}

constexpr std::size_t kRenderDefaultCount =
    1 + std::ranges::count_if(d3d9::kRenderStateDefaults, [](const d3d9::RenderStateDefault& row) {
        return engineSupports(row.state);
    });

constexpr std::array<L3D_STATEDEFAULT, kRenderDefaultCount> engineRenderDefaults()
{
    std::array<L3D_STATEDEFAULT, kRenderDefaultCount> rows{};
    rows[0] = {D3DRS_ZENABLE, D3DZB_TRUE};
    std::size_t next = 1;
    for (const d3d9::RenderStateDefault& row : d3d9::kRenderStateDefaults) {
        if (engineSupports(row.state))
            rows[next++] = {row.state, row.state == D3DRS_LIGHTING ? 0 : row.value};
    }
    return rows;
}

constexpr std::array<L3D_STATEDEFAULT, kRenderDefaultCount> kRenderDefaults = engineRenderDefaults();

// Textures are clamped and filtered linearly, and mipmaps are sampled
// sharper than Direct3D's default by a level and a half.
constexpr L3D_STATEDEFAULT kSamplerDefaults[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
    {D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP},
    {D3DSAMP_BORDERCOLOR, 0},
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPMAPLODBIAS, d3d9::floatBits(-1.5f)},
    {D3DSAMP_MAXMIPLEVEL, 0},
    {D3DSAMP_MAXANISOTROPY, 1},
    {D3DSAMP_SRGBTEXTURE, 0},
    {D3DSAMP_ELEMENTINDEX, 0},
    {D3DSAMP_DMAPOFFSET, 0},
};

constexpr L3D_STATEDEFAULT kStageDefaults[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE},
    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_CURRENT},
    {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    {D3DTSS_BUMPENVMAT00, 0},
    {D3DTSS_BUMPENVMAT01, 0},
    {D3DTSS_BUMPENVMAT10, 0},
    {D3DTSS_BUMPENVMAT11, 0},
    {D3DTSS_TEXCOORDINDEX, 0},
    {D3DTSS_BUMPENVLSCALE, 0},
    {D3DTSS_BUMPENVLOFFSET, 0},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {D3DTSS_COLORARG0, D3DTA_CURRENT},
    {D3DTSS_ALPHAARG0, D3DTA_CURRENT},
    {D3DTSS_RESULTARG, D3DTA_CURRENT},
    {D3DTSS_CONSTANT, 0},
};

} // namespace

const std::span<const L3D_STATEDEFAULT> l3dRenderStateDefaults = kRenderDefaults;
const std::span<const L3D_STATEDEFAULT> l3dSamplerStateDefaults = kSamplerDefaults;
const std::span<const L3D_STATEDEFAULT> l3dStageStateDefaults = kStageDefaults;

std::uint32_t l3dStageStateDefault(std::uint32_t stage, const L3D_STATEDEFAULT& row)
{
    if (stage == 0)
        return row.value;
    if (row.state == D3DTSS_COLOROP || row.state == D3DTSS_ALPHAOP)
        return D3DTOP_DISABLE;
    if (row.state == D3DTSS_TEXCOORDINDEX)
        return stage;
    return row.value;
}
