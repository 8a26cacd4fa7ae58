// Framework: the fixed-block pool (its chunks, handing out blocks and taking them back).

#include "base/kov/kovpool.h"

#include "base/kov/kovreport.h"

#include <utility>

namespace {

// Entries before `used` are blocks handed out, and the entries after them are free.
void** blockSlots(KOVRA_POOL* pool)
{
    return static_cast<void**>(pool->blocks.items);
}

} // namespace

void kovPoolInit(size_t blockSize, size_t blocksPerChunk, KOVRA_POOL* pool)
{
    *pool = kovPoolMake(blockSize, blocksPerChunk);
}

// Zeroing the counts makes the next kovPoolAlloc expand from nothing.
void kovPoolTerm(KOVRA_POOL* pool)
{
    void** chunks = static_cast<void**>(pool->chunks.items);
    for (size_t i = 0; i < pool->chunkCount; ++i)
        kovAlignedFree(pool->allocator, chunks[i]);
    kovArrayFree(&pool->chunks);
    kovArrayFree(&pool->blocks);
    pool->chunkCount = 0;
    pool->used = 0;
}

// Each chunk is cut into blocks, and their addresses are appended after the existing entries, at
// or past `used`, so all of them are free. Example: 32-byte blocks, 4 per chunk, give chunk+0,
// +32, +64 and +96.
void kovPoolExpand(KOVRA_POOL* pool)
{
    const size_t chunkBytes = kovAllocBytes(pool->blockSize, pool->blocksPerChunk);
    auto* chunk = static_cast<char*>(kovAlignedAlloc(pool->allocator, chunkBytes, pool->alignment));
    void** chunks = static_cast<void**>(kovArraySetSize(pool->chunkCount + 1, &pool->chunks));
    chunks[pool->chunkCount++] = chunk;
    const size_t first = pool->blocks.count;
    void** blocks = static_cast<void**>(kovArraySetSize(first + pool->blocksPerChunk, &pool->blocks));
    for (size_t i = 0; i < pool->blocksPerChunk; ++i)
        blocks[first + i] = chunk + i * pool->blockSize;
}

void* kovPoolAlloc(KOVRA_POOL* pool)
{
    // The pool grows only when every listed block is handed out.
    if (pool->used >= pool->blocks.count)
        kovPoolExpand(pool);
    return blockSlots(pool)[pool->used++];
}

// The search is linear over the handed-out blocks. The freed block is swapped to the last
// handed-out slot, so that part stays contiguous, and it is the next block kovPoolAlloc returns.
void kovPoolFree(KOVRA_POOL* pool, void* block)
{
    void** blocks = blockSlots(pool);
    for (size_t i = 0; i < pool->used; ++i) {
        if (blocks[i] == block) {
            std::swap(blocks[i], blocks[pool->used - 1]);
            --pool->used;
            return;
        }
    }
}
