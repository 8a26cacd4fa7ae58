#pragma once

#include "base/kov/kovarray.h"

#include <cstddef>

// Fixed-block pool: blocks come from 16-byte aligned chunks that are only
// returned by kovPoolTerm. The first `used` entries of the block array are
// the blocks handed out, the rest are free. The pool takes no lock: its
// owner keeps a spin lock beside it.
struct KOVRA_POOL {
    size_t blockSize; // a multiple of 16
    size_t alignment;
    size_t blocksPerChunk;
    const KOVRA_ALLOCATOR* allocator;
    KOVRA_ARRAY blocks; // of void*, step = blocksPerChunk
    size_t used;
    KOVRA_ARRAY chunks; // of void*, step 4
    size_t chunkCount;
};

// An empty pool; usable as a constant initialiser.
constexpr KOVRA_POOL kovPoolMake(size_t blockSize, size_t blocksPerChunk)
{
    const size_t perChunk = blocksPerChunk ? blocksPerChunk : 1;
    return KOVRA_POOL{
        (blockSize + 15) / 16 * 16, 16, perChunk, nullptr,
        KOVRA_ARRAY{sizeof(void*), perChunk, nullptr, 0, nullptr, 0}, 0,
        KOVRA_ARRAY{sizeof(void*), 4, nullptr, 0, nullptr, 0}, 0};
}

void kovPoolInit(size_t blockSize, size_t blocksPerChunk, KOVRA_POOL* pool);
// Frees every chunk (blocks still in use go with them); the pool stays
// usable and empty.
void kovPoolTerm(KOVRA_POOL* pool);
void kovPoolExpand(KOVRA_POOL* pool);
void* kovPoolAlloc(KOVRA_POOL* pool);
// A block that is not handed out (freed twice, or foreign) is ignored.
void kovPoolFree(KOVRA_POOL* pool, void* block);
