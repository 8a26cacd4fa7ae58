#pragma once

#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <span>

// The device's deferred state cache. Every render, sampler and texture-stage
// state and every texture binding has an entry with the value callers want,
// the value last sent to the device and its default. An entry is on its
// group's dirty list exactly while wanted != applied, and on its changed list
// exactly while wanted != default (for textures: on the bound list while a
// texture is wanted). Both lists are linked through the entries themselves,
// new entries at the head, so flushing and returning to the defaults walk only
// the entries concerned and never allocate.

// Entry flags.
constexpr std::uint32_t L3D_STATE_SUPPORTED = 1;
constexpr std::uint32_t L3D_STATE_DIRTY = 2;
constexpr std::uint32_t L3D_STATE_CHANGED = 4;

constexpr std::uint32_t L3D_RENDERSTATE_COUNT = 210;
constexpr std::uint32_t L3D_SAMPLERSTATE_COUNT = 14;
constexpr std::uint32_t L3D_STAGESTATE_COUNT = 33;
// Texture units, samplers and stages the engine uses.
constexpr std::uint32_t L3D_TEXTURE_UNITS = 4;

// Every vertex of the engine is the renderer's vertex.
constexpr std::uint32_t L3D_RENDERER_FVF = 0x815E;

struct L3D_DEVICE_RENDERSTATE {
    std::uint32_t flags;
    D3DRENDERSTATETYPE state;
    std::uint32_t wanted;
    std::uint32_t applied;
    std::uint32_t defaultValue;
    L3D_DEVICE_RENDERSTATE* dirtyPrev;
    L3D_DEVICE_RENDERSTATE* dirtyNext;
    L3D_DEVICE_RENDERSTATE* changedPrev;
    L3D_DEVICE_RENDERSTATE* changedNext;
};

// A sampler state or a texture-stage state.
struct L3D_DEVICE_STAGESTATE {
    std::uint32_t flags;
    std::uint32_t unit;
    std::uint32_t state;
    std::uint32_t wanted;
    std::uint32_t applied;
    std::uint32_t defaultValue;
    L3D_DEVICE_STAGESTATE* dirtyPrev;
    L3D_DEVICE_STAGESTATE* dirtyNext;
    L3D_DEVICE_STAGESTATE* changedPrev;
    L3D_DEVICE_STAGESTATE* changedNext;
};

// A texture binding; its default is no texture. The changed links make the
// bound list.
struct L3D_DEVICE_TEXSTATE {
    std::uint32_t flags;
    std::uint32_t unit;
    IDirect3DBaseTexture9* wanted;
    IDirect3DBaseTexture9* applied;
    L3D_DEVICE_TEXSTATE* dirtyPrev;
    L3D_DEVICE_TEXSTATE* dirtyNext;
    L3D_DEVICE_TEXSTATE* changedPrev;
    L3D_DEVICE_TEXSTATE* changedNext;
};

struct L3D_DEVICE_STATECACHE {
    L3D_DEVICE_RENDERSTATE render[L3D_RENDERSTATE_COUNT];
    L3D_DEVICE_RENDERSTATE* renderDirty;
    L3D_DEVICE_RENDERSTATE* renderChanged;
    // Indexed by unit x 14 + state.
    L3D_DEVICE_STAGESTATE sampler[L3D_TEXTURE_UNITS * L3D_SAMPLERSTATE_COUNT];
    L3D_DEVICE_STAGESTATE* samplerDirty;
    L3D_DEVICE_STAGESTATE* samplerChanged;
    // Indexed by stage x 33 + state.
    L3D_DEVICE_STAGESTATE stage[L3D_TEXTURE_UNITS * L3D_STAGESTATE_COUNT];
    L3D_DEVICE_STAGESTATE* stageDirty;
    L3D_DEVICE_STAGESTATE* stageChanged;
    L3D_DEVICE_TEXSTATE texture[L3D_TEXTURE_UNITS];
    L3D_DEVICE_TEXSTATE* textureDirty;
    L3D_DEVICE_TEXSTATE* textureBound;
    std::uint32_t wantedFvf;
    std::uint32_t appliedFvf;

    // Not deferred: the renderer and the sprite layer compare these with
    // what they want and set the device directly when they differ.
    IDirect3DVertexShader9* vertexShader;
    std::uint8_t softwareVertexProcessing;
    IDirect3DPixelShader9* pixelShader;
    IDirect3DVertexBuffer9* streamSource;
    IDirect3DIndexBuffer9* indices;
};

// The supported entries and their defaults.
struct L3D_STATEDEFAULT {
    std::uint32_t state;
    std::uint32_t value;
};
extern const std::span<const L3D_STATEDEFAULT> l3dRenderStateDefaults;
// The same for every sampler.
extern const std::span<const L3D_STATEDEFAULT> l3dSamplerStateDefaults;
// Stage 0's; COLOROP and ALPHAOP are D3DTOP_DISABLE on the other stages and
// TEXCOORDINDEX is the stage's number.
extern const std::span<const L3D_STATEDEFAULT> l3dStageStateDefaults;
// The default of a stage state on a stage.
std::uint32_t l3dStageStateDefault(std::uint32_t stage, const L3D_STATEDEFAULT& row);
