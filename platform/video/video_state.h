#pragma once

#include <cstdint>

#include "base/kov/kovlist.h"

class IDirect3DBaseTexture9;
class IDirect3DIndexBuffer9;
class IDirect3DPixelShader9;
class IDirect3DVertexBuffer9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;
struct KOVRA_MSW_VIDEO;

// The video device's copy of every device state it can set, indexed
// directly by the Direct3D enumeration values. An entry holds its value
// several times; after it has been sent they agree, and the last one is the
// value to send. Each category has two change lists, and each entry a link
// for either.

inline constexpr uint32_t KOV_MSW_VIDEO_RENDER_STATES = 210;
inline constexpr uint32_t KOV_MSW_VIDEO_STAGES = 8;
inline constexpr uint32_t KOV_MSW_VIDEO_STAGE_TYPES = 33;
inline constexpr uint32_t KOV_MSW_VIDEO_SAMPLERS = 16;
inline constexpr uint32_t KOV_MSW_VIDEO_SAMPLER_TYPES = 14;
inline constexpr uint32_t KOV_MSW_VIDEO_TEXTURE_SLOTS = 16;
inline constexpr uint32_t KOV_MSW_VIDEO_STREAMS = 16;

// Entry flags: only tracked entries are ever sent; sending clears the marks.
inline constexpr uint32_t KOV_MSW_VIDEO_STATE_TRACKED = 0x1;
inline constexpr uint32_t KOV_MSW_VIDEO_STATE_MARKS = 0x6;
// The flag word of the vertex-format entry.
inline constexpr uint32_t KOV_MSW_VIDEO_FVF_FLAGS = 0x10000;
inline constexpr uint32_t KOV_MSW_VIDEO_DEFAULT_FVF = 0x112;

struct KOVRA_MSW_VIDEO_RENDER_STATE {
    uint32_t flags;
    uint32_t state;
    uint32_t values[3];
    KOVRA_LIST_NODE links[2];
};

struct KOVRA_MSW_VIDEO_STAGE_STATE {
    uint32_t flags;
    uint32_t stage;
    uint32_t type;
    uint32_t values[3];
    KOVRA_LIST_NODE links[2];
};

struct KOVRA_MSW_VIDEO_SAMPLER_STATE {
    uint32_t flags;
    uint32_t sampler;
    uint32_t type;
    uint32_t values[3];
    KOVRA_LIST_NODE links[2];
};

struct KOVRA_MSW_VIDEO_TEXTURE_SLOT {
    uint32_t flags;
    uint32_t stage;
    IDirect3DBaseTexture9* values[2];
    KOVRA_LIST_NODE links[2];
};

struct KOVRA_MSW_VIDEO_VERTEX_FORMAT {
    uint32_t flags;
    uint32_t fvf[2];
    // Set to none whenever the format is set.
    IDirect3DVertexDeclaration9* declaration[2];
};

struct KOVRA_MSW_VIDEO_STREAM_SLOT {
    uint32_t flags;
    uint32_t stream;
    uint32_t stride;
    IDirect3DVertexBuffer9* values[2];
    KOVRA_LIST_NODE links[2];
};

struct KOVRA_MSW_VIDEO_STATE {
    KOVRA_MSW_VIDEO_RENDER_STATE render[KOV_MSW_VIDEO_RENDER_STATES];
    KOVRA_LIST renderChanges[2];
    KOVRA_MSW_VIDEO_STAGE_STATE stage[KOV_MSW_VIDEO_STAGES * KOV_MSW_VIDEO_STAGE_TYPES];
    KOVRA_LIST stageChanges[2];
    KOVRA_MSW_VIDEO_SAMPLER_STATE sampler[KOV_MSW_VIDEO_SAMPLERS * KOV_MSW_VIDEO_SAMPLER_TYPES];
    KOVRA_LIST samplerChanges[2];
    KOVRA_MSW_VIDEO_TEXTURE_SLOT texture[KOV_MSW_VIDEO_TEXTURE_SLOTS];
    KOVRA_LIST textureChanges[2];
    KOVRA_MSW_VIDEO_VERTEX_FORMAT vertexFormat;
    IDirect3DVertexShader9* vertexShader[2];
    IDirect3DPixelShader9* pixelShader[2];
    KOVRA_MSW_VIDEO_STREAM_SLOT stream[KOV_MSW_VIDEO_STREAMS];
    KOVRA_LIST streamChanges[2];
    IDirect3DIndexBuffer9* indices[2];
};

// Clears the cache, sets up the ten change lists (empty) and writes the
// defaults: tracked entries get flags KOV_MSW_VIDEO_STATE_TRACKED and their
// default in every value word.
void _kovMswVideoStateInit(KOVRA_MSW_VIDEO* video);
// Sends the whole cache to the device, category by category.
void _kovMswVideoStateApplyAll(KOVRA_MSW_VIDEO* video);
// Empties the ten change lists; the entries live in the cache.
void _kovMswVideoStateClearLists(KOVRA_MSW_VIDEO* video);
