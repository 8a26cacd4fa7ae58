/*
 * Keeps a copy of every render, texture-stage and sampler state, texture, stream, vertex format,
 * shader and index binding of the device. The init fills it with Direct3D's documented defaults, a
 * few overrides and its own stage and sampler defaults, and marks which entries are tracked. The
 * full send pushes the last value word of each tracked state and unbinds every texture, stream,
 * shader and index buffer. Afterwards every entry's words agree and every change list is empty.
 * The send relies on the change lists and tracked flags the init sets up.
 */
#include <cstddef>
#include <cstring>

#include "platform/d3d/d3d9.h"
#include "platform/video/video.h"

namespace {

// The device's own cache defaults differ from Direct3D's in these.
struct RenderDefault {
    D3DRENDERSTATETYPE state;
    uint32_t value;
};
// Source-alpha blending for colour and alpha, clockwise culling and lighting off; these rows
// change only the value words, so they rely on the loop before them having already marked each
// state tracked.
constexpr RenderDefault kRenderOverrides[] = {
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_CULLMODE, D3DCULL_CW},
    {D3DRS_LIGHTING, 0},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA},
};

// Never sent: the device keeps its own value.
bool isUntrackedRenderState(uint32_t state)
{
    return state == D3DRS_POINTSIZE || state == D3DRS_DEBUGMONITORTOKEN;
}

uint32_t stageDefault(uint32_t stage, uint32_t type)
{
    switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
        return D3DTOP_MODULATE;
    case D3DTSS_COLORARG1:
    case D3DTSS_ALPHAARG1:
        return D3DTA_TEXTURE;
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG2:
        // Stage 0 takes its second argument from the vertex colour and each later stage from the
        // previous stage's result; every stage gets modulate as its operation.
        return stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT;
    case D3DTSS_TEXCOORDINDEX:
        // Each stage reads the texture coordinate set of its own number, e.g. stage 3 reads set 3.
        return stage;
    case D3DTSS_COLORARG0:
    case D3DTSS_ALPHAARG0:
    case D3DTSS_RESULTARG:
        return D3DTA_CURRENT;
    default:
        // The bump-mapping matrix, scale and offset (0.0), the transform
        // flags (disabled) and the constant.
        return 0;
    }
}

uint32_t samplerDefault(uint32_t type)
{
    switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW:
        // Textures are clamped at their edges, and magnification, minification and mipmap
        // filtering are all linear.
        return D3DTADDRESS_CLAMP;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER:
        return D3DTEXF_LINEAR;
    case D3DSAMP_MAXANISOTROPY:
        return 1;
    default:
        return 0;
    }
}

void setValue(uint32_t (&values)[3], uint32_t value)
{
    // Fills all three words, the state an entry is in right after being sent.
    values[0] = values[1] = values[2] = value;
}

// Each entry type has one link per change list, so an entry can be on both lists at once; the
// lists get no release steps.
template <typename Entry>
void initLists(KOVRA_LIST (&lists)[2])
{
    kovListInit(&lists[0], offsetof(Entry, links[0]), nullptr, nullptr);
    kovListInit(&lists[1], offsetof(Entry, links[1]), nullptr, nullptr);
}

void clearLists(KOVRA_LIST (&lists)[2])
{
    kovListRemoveAll(&lists[0]);
    kovListRemoveAll(&lists[1]);
}

// Marks cleared, the value to send copied into the other words.
void sent(uint32_t& flags, uint32_t (&values)[3])
{
    // The third word is the value to send; copying it into the first two records it as what the
    // device now holds.
    flags &= ~KOV_MSW_VIDEO_STATE_MARKS;
    values[0] = values[1] = values[2];
}

} // namespace

void _kovMswVideoStateInit(KOVRA_MSW_VIDEO* video)
{
    KOVRA_MSW_VIDEO_STATE& cache = video->state;
    // Zeroing leaves every entry untracked with value 0 until the loops below mark it; the change
    // lists are initialised after it so the zeroing does not undo them.
    std::memset(&cache, 0, sizeof cache);
    initLists<KOVRA_MSW_VIDEO_RENDER_STATE>(cache.renderChanges);
    initLists<KOVRA_MSW_VIDEO_STAGE_STATE>(cache.stageChanges);
    initLists<KOVRA_MSW_VIDEO_SAMPLER_STATE>(cache.samplerChanges);
    initLists<KOVRA_MSW_VIDEO_TEXTURE_SLOT>(cache.textureChanges);
    initLists<KOVRA_MSW_VIDEO_STREAM_SLOT>(cache.streamChanges);

    // Direct3D's documented defaults, with a depth buffer.
    d3d9::DeviceState documented;
    d3d9::setDefaultStates(documented, true);
    // Entries are indexed by the Direct3D render-state value; values that are not render states,
    // and the two untracked ones, keep their index but stay untracked.
    for (uint32_t state = 0; state < KOV_MSW_VIDEO_RENDER_STATES; ++state) {
        KOVRA_MSW_VIDEO_RENDER_STATE& entry = cache.render[state];
        entry.state = state;
        if (!d3d9::isRenderState(state) || isUntrackedRenderState(state))
            continue;
        entry.flags = KOV_MSW_VIDEO_STATE_TRACKED;
        setValue(entry.values, documented.renderStates[state]);
    }
    for (const RenderDefault& row : kRenderOverrides)
        setValue(cache.render[row.state].values, row.value);

    for (uint32_t stage = 0; stage < KOV_MSW_VIDEO_STAGES; ++stage) {
        for (uint32_t type = 0; type < KOV_MSW_VIDEO_STAGE_TYPES; ++type) {
            // Entries are laid out stage by stage: stage 1, COLOROP (1) is index 1 × 33 + 1 = 34.
            KOVRA_MSW_VIDEO_STAGE_STATE& entry = cache.stage[stage * KOV_MSW_VIDEO_STAGE_TYPES + type];
            entry.stage = stage;
            entry.type = type;
            if (!d3d9::isTextureStageState(type))
                continue;
            entry.flags = KOV_MSW_VIDEO_STATE_TRACKED;
            setValue(entry.values, stageDefault(stage, type));
        }
    }
    for (uint32_t sampler = 0; sampler < KOV_MSW_VIDEO_SAMPLERS; ++sampler) {
        // Starting at D3DSAMP_ADDRESSU, the first state value, leaves entry 0 of each sampler's
        // block of 14 untracked; sampler 2, MINFILTER (6) is index 2 × 14 + 6 = 34.
        for (uint32_t type = D3DSAMP_ADDRESSU; type < KOV_MSW_VIDEO_SAMPLER_TYPES; ++type) {
            KOVRA_MSW_VIDEO_SAMPLER_STATE& entry = cache.sampler[sampler * KOV_MSW_VIDEO_SAMPLER_TYPES + type];
            entry.flags = KOV_MSW_VIDEO_STATE_TRACKED;
            entry.sampler = sampler;
            entry.type = type;
            setValue(entry.values, samplerDefault(type));
        }
    }
    // Texture slots start tracked and empty, as the zeroing left their values.
    for (uint32_t slot = 0; slot < KOV_MSW_VIDEO_TEXTURE_SLOTS; ++slot) {
        cache.texture[slot].flags = KOV_MSW_VIDEO_STATE_TRACKED;
        cache.texture[slot].stage = slot;
    }
    // The vertex format gets its own flag word and the default format in both words.
    cache.vertexFormat.flags = KOV_MSW_VIDEO_FVF_FLAGS;
    cache.vertexFormat.fvf[0] = cache.vertexFormat.fvf[1] = KOV_MSW_VIDEO_DEFAULT_FVF;
    for (uint32_t slot = 0; slot < KOV_MSW_VIDEO_STREAMS; ++slot) {
        cache.stream[slot].flags = KOV_MSW_VIDEO_STATE_TRACKED;
        cache.stream[slot].stream = slot;
    }
}

void _kovMswVideoStateApplyAll(KOVRA_MSW_VIDEO* video)
{
    KOVRA_MSW_VIDEO_STATE& cache = video->state;
    IDirect3DDevice9* device = video->device;

    // Only tracked entries are sent, always with their third word; the results of the Set calls
    // are not checked.
    for (KOVRA_MSW_VIDEO_RENDER_STATE& entry : cache.render) {
        if (!(entry.flags & KOV_MSW_VIDEO_STATE_TRACKED))
            continue;
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(entry.state), entry.values[2]);
        sent(entry.flags, entry.values);
    }
    // After the full send every entry agrees with the device, so pending changes are dropped.
    clearLists(cache.renderChanges);

    for (KOVRA_MSW_VIDEO_STAGE_STATE& entry : cache.stage) {
        if (!(entry.flags & KOV_MSW_VIDEO_STATE_TRACKED))
            continue;
        device->SetTextureStageState(entry.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(entry.type), entry.values[2]);
        sent(entry.flags, entry.values);
    }
    clearLists(cache.stageChanges);

    for (KOVRA_MSW_VIDEO_SAMPLER_STATE& entry : cache.sampler) {
        if (!(entry.flags & KOV_MSW_VIDEO_STATE_TRACKED))
            continue;
        device->SetSamplerState(entry.sampler, static_cast<D3DSAMPLERSTATETYPE>(entry.type), entry.values[2]);
        sent(entry.flags, entry.values);
    }
    clearLists(cache.samplerChanges);

    for (KOVRA_MSW_VIDEO_TEXTURE_SLOT& slot : cache.texture) {
        // Every texture slot is unbound, tracked or not, and its cached binding is set to none.
        device->SetTexture(slot.stage, nullptr);
        slot.flags &= ~KOV_MSW_VIDEO_STATE_MARKS;
        slot.values[0] = slot.values[1] = nullptr;
    }
    clearLists(cache.textureChanges);

    device->SetFVF(KOV_MSW_VIDEO_DEFAULT_FVF);
    cache.vertexFormat.flags = KOV_MSW_VIDEO_FVF_FLAGS;
    cache.vertexFormat.fvf[0] = cache.vertexFormat.fvf[1] = KOV_MSW_VIDEO_DEFAULT_FVF;
    // Setting a vertex format clears the declaration, so the cache records none.
    cache.vertexFormat.declaration[0] = cache.vertexFormat.declaration[1] = nullptr;

    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    cache.vertexShader[0] = cache.vertexShader[1] = nullptr;
    cache.pixelShader[0] = cache.pixelShader[1] = nullptr;

    for (KOVRA_MSW_VIDEO_STREAM_SLOT& slot : cache.stream) {
        // Streams are unbound with offset and stride 0.
        device->SetStreamSource(slot.stream, nullptr, 0, 0);
        slot.flags &= ~KOV_MSW_VIDEO_STATE_MARKS;
        slot.stride = 0;
        slot.values[0] = slot.values[1] = nullptr;
    }
    clearLists(cache.streamChanges);

    // After the index buffer is unbound, the device holds none of the resources the cache tracks.
    device->SetIndices(nullptr);
    cache.indices[0] = cache.indices[1] = nullptr;
}

void _kovMswVideoStateClearLists(KOVRA_MSW_VIDEO* video)
{
    KOVRA_MSW_VIDEO_STATE& cache = video->state;
    // Only the lists are emptied; marks and value words stay as they are.
    clearLists(cache.renderChanges);
    clearLists(cache.stageChanges);
    clearLists(cache.samplerChanges);
    clearLists(cache.textureChanges);
    clearLists(cache.streamChanges);
}
