// Video device: the process-wide pools of its drawing resources' records, set up and freed.

#include "platform/video/video.h"
#include "platform/video/video_registry.h"

// Holds the process-wide pools that the video device takes its resource records from: one pool per
// record kind, plus five for buffer caches. Each pool is made with its record size and count where
// it is defined. The start-up step of its kind initialises it again with the same values, and one
// shut-down step frees all ten.
KOVRA_POOL kovMswVideoTexturePool = kovPoolMake(sizeof(KOVRA_MSW_TEXTURE), 64);
KOVRA_POOL kovMswVideoTextureRefPool = kovPoolMake(sizeof(KOVRA_MSW_TEXTURE_REF), 64);
KOVRA_POOL kovMswVideoShaderPool = kovPoolMake(sizeof(KOVRA_MSW_SHADER), 128);
KOVRA_POOL kovMswVideoWipePool = kovPoolMake(sizeof(KOVRA_MSW_WIPE), 64);
KOVRA_POOL kovMswVideoWipeRefPool = kovPoolMake(sizeof(KOVRA_MSW_WIPE_REF), 64);
// One pool per buffer-cache kind, all with the same record type and count.
KOVRA_POOL kovMswVideoBufcachePools[KOV_MSW_VIDEO_BUFCACHES] = {
    kovPoolMake(sizeof(KOVRA_MSW_BUFCACHE), 128),
    kovPoolMake(sizeof(KOVRA_MSW_BUFCACHE), 128),
    kovPoolMake(sizeof(KOVRA_MSW_BUFCACHE), 128),
    kovPoolMake(sizeof(KOVRA_MSW_BUFCACHE), 128),
    kovPoolMake(sizeof(KOVRA_MSW_BUFCACHE), 128),
};

// Texture records and their reference records come from separate pools and go back to them
// separately.
void _kovMswVideoTextureInit()
{
    kovPoolInit(sizeof(KOVRA_MSW_TEXTURE), 64, &kovMswVideoTexturePool);
    kovPoolInit(sizeof(KOVRA_MSW_TEXTURE_REF), 64, &kovMswVideoTextureRefPool);
}

void _kovMswVideoWipeInit()
{
    kovPoolInit(sizeof(KOVRA_MSW_WIPE), 64, &kovMswVideoWipePool);
    kovPoolInit(sizeof(KOVRA_MSW_WIPE_REF), 64, &kovMswVideoWipeRefPool);
}

void _kovMswVideoBufcacheInit()
{
    // All five buffer-cache pools are initialised alike.
    for (KOVRA_POOL& pool : kovMswVideoBufcachePools)
        kovPoolInit(sizeof(KOVRA_MSW_BUFCACHE), 128, &pool);
}

void _kovMswVideoShaderInit()
{
    kovPoolInit(sizeof(KOVRA_MSW_SHADER), 128, &kovMswVideoShaderPool);
}

void _kovMswVideoTerm()
{
    kovPoolTerm(&kovMswVideoTexturePool);
    kovPoolTerm(&kovMswVideoTextureRefPool);
    kovPoolTerm(&kovMswVideoShaderPool);
    kovPoolTerm(&kovMswVideoWipePool);
    kovPoolTerm(&kovMswVideoWipeRefPool);
    for (KOVRA_POOL& pool : kovMswVideoBufcachePools)
        kovPoolTerm(&pool);
}
