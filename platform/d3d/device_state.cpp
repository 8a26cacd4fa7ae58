// Graphics device: which render and texture-stage states exist, and the default states of a device.

#include "platform/d3d/device_state.h"

#include "platform/d3d/render_state_defaults.h"

namespace d3d9 {

namespace {

// Marks which numbers below kRenderStateCount are defined render states: D3DRS_ZENABLE plus the
// state of every row in kRenderStateDefaults. Adding a row to the defaults table therefore also
// makes isRenderState accept that state.
struct RenderStateTable {
    std::array<bool, kRenderStateCount> defined{};
    RenderStateTable()
    {
        defined[D3DRS_ZENABLE] = true;
        for (const RenderStateDefault& row : kRenderStateDefaults) defined[row.state] = true;
    }
};

// The table is a function-local static, so it is built on the first call, and C++ makes that first
// construction thread-safe.
const RenderStateTable& renderStateTable()
{
    static const RenderStateTable table;
    return table;
}

}  // namespace

// The bound is checked before the lookup so that indexing never goes past the array. For example,
// 300 returns false without reading the table.
bool isRenderState(uint32_t state) { return state < kRenderStateCount && renderStateTable().defined[state]; }

// Accepts three contiguous ranges plus D3DTSS_CONSTANT. Any number falling between the ranges is
// rejected.
bool isTextureStageState(uint32_t state)
{
    return (state >= D3DTSS_COLOROP && state <= D3DTSS_TEXCOORDINDEX) ||
           (state >= D3DTSS_BUMPENVLSCALE && state <= D3DTSS_TEXTURETRANSFORMFLAGS) ||
           (state >= D3DTSS_COLORARG0 && state <= D3DTSS_RESULTARG) || state == D3DTSS_CONSTANT;
}

void setDefaultStates(DeviceState& state, bool depthBuffer)
{
    // Each array is zeroed first, so a state with no listed default reads 0. The table rows are
    // written after D3DRS_ZENABLE, so they override anything set before them.
    state.renderStates.fill(0);
    state.renderStates[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    for (const RenderStateDefault& row : kRenderStateDefaults) state.renderStates[row.state] = row.value;

    for (auto& sampler : state.samplerStates) {
        sampler.fill(0);
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }

    // Only stage 0 uses the texture by default, modulating colour and taking alpha from arg1.
    // Stages 1 to 7 disable both ops, which ends the cascade after stage 0. Each stage reads its
    // own coordinate set; stage 3, for example, uses set 3.
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
        auto& states = state.stageStates[stage];
        states.fill(0);
        states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        states[D3DTSS_TEXCOORDINDEX] = stage;
        states[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        states[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }

    // The counters of all three groups move, so any back end comparing counters resends every
    // render, sampler and stage state after defaults are set.
    state.touch(StateGroup::RenderStates);
    state.touch(StateGroup::SamplerStates);
    state.touch(StateGroup::StageStates);
}

}  // namespace d3d9
