#pragma once

#include "base/kov/kovresult.h"

#include <cstdint>

// Chained hash table. Nodes come from one pool shared by every table of the
// process (guarded by its own spin lock); the table itself takes no lock.
struct KOVRA_HASH_NODE;

struct KOVRA_HASH {
    KOVRA_HASH_NODE** buckets;
    uint32_t bucketCount;
    uint32_t (*hash)(void* user, const void* key);
    bool (*equal)(void* user, const void* a, const void* b);
    void (*freeKey)(void* user, void* key);     // or null
    void (*freeValue)(void* user, void* value); // or null
    void* user;
};

// Allocates bucketCount (at least 1) empty buckets and stores the callbacks.
void kovHashInit(KOVRA_HASH* table, uint32_t bucketCount, uint32_t (*hash)(void*, const void*),
    bool (*equal)(void*, const void*, const void*), void (*freeKey)(void*, void*), void (*freeValue)(void*, void*),
    void* user);

// 1, or KOV_E_KEY when the key is already present (nothing changes).
KOVRA_RESULT kovHashInsert(KOVRA_HASH* table, void* key, void* value);
void* kovHashFind(const KOVRA_HASH* table, const void* key);
// 1, or KOV_E_KEY when the key is missing. Runs the free callbacks.
KOVRA_RESULT kovHashRemove(KOVRA_HASH* table, const void* key);
// Frees every key, then every value, returns the nodes and frees the buckets.
void kovHashDestroy(KOVRA_HASH* table);

// FNV-1 (multiply, then xor) over UTF-16 string keys: a unit above 0xFF
// contributes its high byte, then its low byte.
uint32_t kovHashString(void* user, const void* key);
bool kovHashStringEqual(void* user, const void* a, const void* b);

// Returns the shared node pool's chunks (framework shut-down).
void _kovHashTermNodePool();
