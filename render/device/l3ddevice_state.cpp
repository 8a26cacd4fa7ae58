// The device's cache of render and stage states: what is wanted, what is sent.
#include "render/device/l3ddevice.h"

#include "base/lerr/lerr.h"

#include <cstring>

namespace {

// Pushes an entry onto the front of an intrusive doubly linked list. The member pointers let one
// entry sit on both its dirty list and its changed list.
template <class Entry>
void link(Entry*& head, Entry* entry, Entry* Entry::*prev, Entry* Entry::*next)
{
    entry->*prev = nullptr;
    entry->*next = head;
    if (head)
        head->*prev = entry;
    head = entry;
}

// Works at any position, including the head, and clears the entry's own links afterwards.
template <class Entry>
void unlink(Entry*& head, Entry* entry, Entry* Entry::*prev, Entry* Entry::*next)
{
    if (entry->*prev)
        (entry->*prev)->*next = entry->*next;
    else
        head = entry->*next;
    if (entry->*next)
        (entry->*next)->*prev = entry->*prev;
    entry->*prev = nullptr;
    entry->*next = nullptr;
}

// Puts an entry on or off one of its lists so that it is on it exactly when
// `on` holds.
template <class Entry>
void keepListed(Entry*& head, Entry* entry, bool on, std::uint32_t flag, Entry* Entry::*prev, Entry* Entry::*next)
{
    // The flag bit records membership, so an entry is never linked twice or unlinked when absent.
    // The flag and the list must always agree.
    const bool listed = entry->flags & flag;
    if (on && !listed) {
        link(head, entry, prev, next);
        entry->flags |= flag;
    } else if (!on && listed) {
        unlink(head, entry, prev, next);
        entry->flags &= ~flag;
    }
}

// Records a wanted value and keeps both lists true to it.
template <class Entry, class Value>
void want(Entry& entry, Value value, Value defaultValue, Entry*& dirtyHead, Entry*& changedHead)
{
    // An entry is on the dirty list while `wanted` differs from `applied`, and on the changed list
    // while `wanted` differs from the default. Example: with default and applied both 0, wanting 5
    // puts it on both lists, and wanting 0 again takes it off both.
    if (value == entry.wanted)
        return;
    entry.wanted = value;
    keepListed(dirtyHead, &entry, value != entry.applied, L3D_STATE_DIRTY, &Entry::dirtyPrev, &Entry::dirtyNext);
    keepListed(changedHead, &entry, value != defaultValue, L3D_STATE_CHANGED, &Entry::changedPrev,
               &Entry::changedNext);
}

// Sends every dirty entry from the head on and empties the list.
template <class Entry, class Send>
void flush(Entry*& dirtyHead, Send send)
{
    // The next pointer is read before the links are cleared. Entries stay on their changed list,
    // since flushing does not alter `wanted`.
    Entry* entry = dirtyHead;
    while (entry) {
        Entry* following = entry->dirtyNext;
        send(*entry);
        entry->flags &= ~L3D_STATE_DIRTY;
        entry->applied = entry->wanted;
        entry->dirtyPrev = nullptr;
        entry->dirtyNext = nullptr;
        entry = following;
    }
    dirtyHead = nullptr;
}

bool supported(std::uint32_t flags) { return flags & L3D_STATE_SUPPORTED; }

// The entry's default, with everything else of it back to the state after a
// reset: wanted and applied on the default, on no list.
template <class Entry, class Value>
void settle(Entry& entry, Value value)
{
    // The flags are reset to supported only, and the links are dropped without unlinking, so the
    // caller must clear the list heads afterwards.
    entry.flags = L3D_STATE_SUPPORTED;
    entry.wanted = value;
    entry.applied = value;
    entry.dirtyPrev = entry.dirtyNext = nullptr;
    entry.changedPrev = entry.changedNext = nullptr;
}

} // namespace

// Only records the value; nothing reaches the device until `FlushState`. An index out of range or
// an entry missing from the defaults table is fatal.
void L3DDevice::SetStateRender(std::uint32_t renderState, std::uint32_t value)
{
    if (renderState >= L3D_RENDERSTATE_COUNT)
        lErrFatal("[L3DDevice::SetStateRender] サポート外のレンダーステート");
    L3D_DEVICE_RENDERSTATE& entry = state.render[renderState];
    if (!supported(entry.flags))
        lErrFatal("[L3DDevice::SetStateRender] サポート外のレンダーステート2");
    want(entry, value, entry.defaultValue, state.renderDirty, state.renderChanged);
}

void L3DDevice::SetStateSampler(std::uint32_t sampler, std::uint32_t samplerState, std::uint32_t value)
{
    if (sampler >= L3D_TEXTURE_UNITS)
        lErrFatal("[L3DDevice::SetStateSampler] サポート外のテクスチャ番号");
    if (samplerState >= L3D_SAMPLERSTATE_COUNT)
        lErrFatal("[L3DDevice::SetStateSampler] サポート外のサンプラーステート");
    // The table is laid out unit by unit: a sampler s and state k are found at s ×
    // `L3D_SAMPLERSTATE_COUNT` + k.
    L3D_DEVICE_STAGESTATE& entry = state.sampler[sampler * L3D_SAMPLERSTATE_COUNT + samplerState];
    if (!supported(entry.flags))
        lErrFatal("[L3DDevice::SetStateSampler] サポート外のサンプラーステート2");
    want(entry, value, entry.defaultValue, state.samplerDirty, state.samplerChanged);
}

void L3DDevice::SetStateTexStage(std::uint32_t stage, std::uint32_t stageState, std::uint32_t value)
{
    if (stage >= L3D_TEXTURE_UNITS)
        lErrFatal("[L3DDevice::SetStateTexStage] サポート外のテクスチャ番号");
    if (stageState >= L3D_STAGESTATE_COUNT)
        lErrFatal("[L3DDevice::SetStateTexStage] サポート外のテクスチャステージステート");
    L3D_DEVICE_STAGESTATE& entry = state.stage[stage * L3D_STAGESTATE_COUNT + stageState];
    if (!supported(entry.flags))
        lErrFatal("[L3DDevice::SetStateTexStage] サポート外のテクスチャステージステート2");
    want(entry, value, entry.defaultValue, state.stageDirty, state.stageChanged);
}

void L3DDevice::SetStateTexture(std::uint32_t unit, IDirect3DBaseTexture9* texture)
{
    if (unit >= L3D_TEXTURE_UNITS)
        lErrFatal("[L3DDevice::SetStateTexture] 不正なテクスチャ番号");
    L3D_DEVICE_TEXSTATE& entry = state.texture[unit];
    if (!supported(entry.flags))
        lErrFatal("[L3DDevice::SetStateTexture] サポート外のテクスチャ2");
    // For textures the default is null, so `textureBound` lists the units whose wanted texture is
    // not null.
    want(entry, texture, static_cast<IDirect3DBaseTexture9*>(nullptr), state.textureDirty, state.textureBound);
}

// Sends only dirty entries, in a fixed order: render, sampler, stage, texture, then the vertex
// format, which has its own wanted/applied pair.
void L3DDevice::FlushState()
{
    flush(state.renderDirty, [this](const L3D_DEVICE_RENDERSTATE& entry) {
        device->SetRenderState(entry.state, entry.wanted);
    });
    flush(state.samplerDirty, [this](const L3D_DEVICE_STAGESTATE& entry) {
        device->SetSamplerState(entry.unit, static_cast<D3DSAMPLERSTATETYPE>(entry.state), entry.wanted);
    });
    flush(state.stageDirty, [this](const L3D_DEVICE_STAGESTATE& entry) {
        device->SetTextureStageState(entry.unit, static_cast<D3DTEXTURESTAGESTATETYPE>(entry.state), entry.wanted);
    });
    flush(state.textureDirty,
          [this](const L3D_DEVICE_TEXSTATE& entry) { device->SetTexture(entry.unit, entry.wanted); });
    if (state.wantedFvf != state.appliedFvf) {
        state.appliedFvf = state.wantedFvf;
        device->SetFVF(state.wantedFvf);
    }
}

// Each `want` back to the default removes the entry from its changed list, so every loop ends.
// Entries whose applied value differs go onto the dirty lists and reach the device at the next
// `FlushState`.
void L3DDevice::ResetState()
{
    while (L3D_DEVICE_RENDERSTATE* entry = state.renderChanged)
        want(*entry, entry->defaultValue, entry->defaultValue, state.renderDirty, state.renderChanged);
    while (L3D_DEVICE_STAGESTATE* entry = state.samplerChanged)
        want(*entry, entry->defaultValue, entry->defaultValue, state.samplerDirty, state.samplerChanged);
    while (L3D_DEVICE_STAGESTATE* entry = state.stageChanged)
        want(*entry, entry->defaultValue, entry->defaultValue, state.stageDirty, state.stageChanged);
    while (L3D_DEVICE_TEXSTATE* entry = state.textureBound) {
        want(*entry, static_cast<IDirect3DBaseTexture9*>(nullptr), static_cast<IDirect3DBaseTexture9*>(nullptr),
             state.textureDirty, state.textureBound);
    }
    state.wantedFvf = L3D_RENDERER_FVF;
}

// Only units whose wanted texture matches are cleared; the device keeps the old binding until the
// next flush.
void L3DDevice::_ForgetTexture(IDirect3DBaseTexture9* texture)
{
    if (!texture)
        return;
    for (L3D_DEVICE_TEXSTATE& entry : state.texture) {
        if (entry.wanted == texture)
            SetStateTexture(entry.unit, nullptr);
    }
}

// Entries absent from the default tables stay zeroed and unsupported, which makes the `SetState`
// calls on them fatal. The defaults are then sent to the device, so a device must already exist.
void L3DDevice::_InitState()
{
    std::memset(&state, 0, sizeof state);
    for (const L3D_STATEDEFAULT& row : l3dRenderStateDefaults) {
        L3D_DEVICE_RENDERSTATE& entry = state.render[row.state];
        entry.flags = L3D_STATE_SUPPORTED;
        entry.state = static_cast<D3DRENDERSTATETYPE>(row.state);
        entry.defaultValue = row.value;
    }
    for (std::uint32_t unit = 0; unit < L3D_TEXTURE_UNITS; ++unit) {
        for (const L3D_STATEDEFAULT& row : l3dSamplerStateDefaults) {
            L3D_DEVICE_STAGESTATE& entry = state.sampler[unit * L3D_SAMPLERSTATE_COUNT + row.state];
            entry.flags = L3D_STATE_SUPPORTED;
            entry.unit = unit;
            entry.state = row.state;
            entry.defaultValue = row.value;
        }
        for (const L3D_STATEDEFAULT& row : l3dStageStateDefaults) {
            L3D_DEVICE_STAGESTATE& entry = state.stage[unit * L3D_STAGESTATE_COUNT + row.state];
            entry.flags = L3D_STATE_SUPPORTED;
            entry.unit = unit;
            entry.state = row.state;
            entry.defaultValue = l3dStageStateDefault(unit, row);
        }
        state.texture[unit].flags = L3D_STATE_SUPPORTED;
        state.texture[unit].unit = unit;
    }
    _ApplyDefaultState();
}

// Every supported entry's default is sent without regard to the cache, so afterwards the cache and
// the device agree, with all lists empty.
void L3DDevice::_ApplyDefaultState()
{
    for (L3D_DEVICE_RENDERSTATE& entry : state.render) {
        if (!supported(entry.flags))
            continue;
        settle(entry, entry.defaultValue);
        device->SetRenderState(entry.state, entry.defaultValue);
    }
    for (L3D_DEVICE_STAGESTATE& entry : state.sampler) {
        if (!supported(entry.flags))
            continue;
        settle(entry, entry.defaultValue);
        device->SetSamplerState(entry.unit, static_cast<D3DSAMPLERSTATETYPE>(entry.state), entry.defaultValue);
    }
    for (L3D_DEVICE_STAGESTATE& entry : state.stage) {
        if (!supported(entry.flags))
            continue;
        settle(entry, entry.defaultValue);
        device->SetTextureStageState(entry.unit, static_cast<D3DTEXTURESTAGESTATETYPE>(entry.state),
                                     entry.defaultValue);
    }
    // Required because `settle` dropped each entry's links without updating the heads.
    state.renderDirty = state.renderChanged = nullptr;
    state.samplerDirty = state.samplerChanged = nullptr;
    state.stageDirty = state.stageChanged = nullptr;
    // Texture entries are settled without the supported check; `_InitState` marks every unit
    // anyway.
    for (L3D_DEVICE_TEXSTATE& entry : state.texture) {
        settle(entry, static_cast<IDirect3DBaseTexture9*>(nullptr));
        device->SetTexture(entry.unit, nullptr);
    }
    state.textureDirty = state.textureBound = nullptr;

    state.wantedFvf = state.appliedFvf = L3D_RENDERER_FVF;
    device->SetFVF(L3D_RENDERER_FVF);
    state.vertexShader = nullptr;
    device->SetVertexShader(nullptr);
    state.softwareVertexProcessing = 0;
    device->SetSoftwareVertexProcessing(0);
    state.pixelShader = nullptr;
    device->SetPixelShader(nullptr);
    state.streamSource = nullptr;
    device->SetStreamSource(0, nullptr, 0, 0);
    state.indices = nullptr;
    device->SetIndices(nullptr);
}

// Queuing null textures and flushing sends all pending state, not only the textures. The shaders,
// stream and indices are cleared only when set, while the vertex declaration is always cleared and
// managed resources are evicted.
void L3DDevice::_Unbind()
{
    for (std::uint32_t unit = 0; unit < L3D_TEXTURE_UNITS; ++unit)
        SetStateTexture(unit, nullptr);
    FlushState();
    if (state.vertexShader) {
        state.vertexShader = nullptr;
        device->SetVertexShader(nullptr);
    }
    if (state.pixelShader) {
        state.pixelShader = nullptr;
        device->SetPixelShader(nullptr);
    }
    if (state.streamSource) {
        state.streamSource = nullptr;
        device->SetStreamSource(0, nullptr, 0, 0);
    }
    if (state.indices) {
        state.indices = nullptr;
        device->SetIndices(nullptr);
    }
    device->SetVertexDeclaration(nullptr);
    device->EvictManagedResources();
}
