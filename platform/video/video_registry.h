#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/kov/kovlist.h"
#include "base/kov/kovpool.h"

class IDirect3DResource9;
class IDirect3DTexture9;
struct KOVRA_MSW_VIDEO;

// The registries of the video device's drawing resources: intrusive lists
// in the device record, textures and wipes also found by name (128-bucket
// hashes of their wide names). Records come from process-wide pools that the
// platform start-up sets up and its shut-down frees. What is still
// registered when the device goes is destroyed with a debug line naming it.

inline constexpr uint32_t KOV_MSW_TEXTURE_RENDER_TARGET = 2;
// KOVRA_MSW_TEXTURE::flags: the render target has been made again.
inline constexpr uint32_t KOV_MSW_TEXTURE_RESTORED = 0x1;

struct KOVRA_MSW_TEXTURE {
    KOVRA_MSW_VIDEO* video;
    char16_t* name; // heap copy, the hash key; may be null
    uint32_t kind;
    uint32_t flags;
    KOVRA_LIST_NODE link;
    KOVRA_LIST references; // of KOVRA_MSW_TEXTURE_REF
    IDirect3DTexture9** textures; // countX * countY, row by row
    uint32_t width;
    uint32_t height;
    uint32_t countX;
    uint32_t countY;
};

struct KOVRA_MSW_TEXTURE_REF {
    KOVRA_MSW_TEXTURE* texture;
    KOVRA_LIST_NODE link;
};

struct KOVRA_MSW_WIPE {
    KOVRA_MSW_VIDEO* video;
    char16_t* name; // heap copy, the hash key
    KOVRA_LIST_NODE link;
    KOVRA_LIST references; // of KOVRA_MSW_WIPE_REF
    void* data;
};

struct KOVRA_MSW_WIPE_REF {
    KOVRA_MSW_WIPE* wipe;
    KOVRA_LIST_NODE link;
};

struct KOVRA_MSW_BUFCACHE {
    KOVRA_LIST_NODE link;
    IDirect3DResource9* buffer; // a vertex or an index buffer
};

// Glyphs are rendered through a FreeType library instance and face of the
// font's own.
struct KOVRA_MSW_FONT {
    KOVRA_MSW_VIDEO* video;
    KOVRA_LIST_NODE link;
    FT_Library library;
    FT_Face face;
    void* glyphs;
};

struct KOVRA_MSW_SHADER {
    KOVRA_LIST_NODE link;
};

// The record pools.
extern KOVRA_POOL kovMswVideoTexturePool;
extern KOVRA_POOL kovMswVideoTextureRefPool;
extern KOVRA_POOL kovMswVideoShaderPool;
extern KOVRA_POOL kovMswVideoWipePool;
extern KOVRA_POOL kovMswVideoWipeRefPool;
extern KOVRA_POOL kovMswVideoBufcachePools[5]; // by KOV_MSW_VIDEO_BUFCACHE_*

// Platform start-up, once each, in this order.
void _kovMswVideoTextureInit();
void _kovMswVideoWipeInit();
void _kovMswVideoBufcacheInit();
void _kovMswVideoShaderInit();
// Platform shut-down: frees the ten pools.
void _kovMswVideoTerm();

// Drop one reference; the last one destroys the resource.
void _kovMswVideoTextureRelease(KOVRA_MSW_TEXTURE_REF* reference);
void _kovMswVideoWipeRelease(KOVRA_MSW_WIPE_REF* reference);

// Release steps of the lists (user word unused, or the cache's pool for
// buffer caches).
void _kovMswVideoTextureDestroy(void* user, void* texture);
void _kovMswVideoTextureRefFree(void* user, void* reference);
void _kovMswVideoWipeDestroy(void* user, void* wipe);
void _kovMswVideoWipeRefFree(void* user, void* reference);
void _kovMswVideoBufcacheDestroy(void* pool, void* record);
void _kovMswVideoFontFree(void* user, void* font);

// The destroy-all steps of the device's destruction.
void _kovMswVideoTextureDestroyAll(KOVRA_MSW_VIDEO* video);
void _kovMswVideoWipeDestroyAll(KOVRA_MSW_VIDEO* video);
void _kovMswVideoBufcacheDestroyAll(KOVRA_MSW_VIDEO* video);
void _kovMswVideoFontDestroyAll(KOVRA_MSW_VIDEO* video);
void _kovMswVideoShaderDestroyDevice(KOVRA_MSW_VIDEO* video);

// Makes again every render-target texture whose first texture is missing;
// false, with a debug line, at the first failure.
bool _kovMswVideoTextureOnReset(KOVRA_MSW_VIDEO* video);
