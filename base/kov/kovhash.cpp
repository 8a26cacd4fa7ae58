// Framework: the chained hash table, its shared node pool, and the hash and equality of UTF-16 string keys.

#include "base/kov/kovhash.h"

#include "base/kov/kovpool.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovspinlock.h"
#include "base/kov/kovstr.h"

#include <cstdlib>

// Each node keeps its key's full hash, so findSlot can skip most equal calls and a bucket index
// can be recomputed without hashing the key again.
struct KOVRA_HASH_NODE {
    uint32_t hash;
    void* key;
    void* value;
    KOVRA_HASH_NODE* next;
};

namespace {

KOVRA_SPINLOCK nodePoolLock;
// One pool serves the nodes of every table, so takeNode and returnNode hold nodePoolLock around it
// even though the tables themselves take no lock.
KOVRA_POOL nodePool = kovPoolMake(sizeof(KOVRA_HASH_NODE), 128);

KOVRA_HASH_NODE* takeNode()
{
    KovSpinLockGuard hold(nodePoolLock);
    return static_cast<KOVRA_HASH_NODE*>(kovPoolAlloc(&nodePool));
}

void returnNode(KOVRA_HASH_NODE* node)
{
    KovSpinLockGuard hold(nodePoolLock);
    kovPoolFree(&nodePool, node);
}

// Returns the link that points at the matching node, or the null link at the chain's end, so
// callers can test it, read it or unlink through it.
KOVRA_HASH_NODE** findSlot(const KOVRA_HASH* table, const void* key, uint32_t hash)
{
    KOVRA_HASH_NODE** slot = &table->buckets[hash % table->bucketCount];
    while (*slot && !((*slot)->hash == hash && table->equal(table->user, (*slot)->key, key)))
        slot = &(*slot)->next;
    return slot;
}

} // namespace

void kovHashInit(KOVRA_HASH* table, uint32_t bucketCount, uint32_t (*hash)(void*, const void*),
    bool (*equal)(void*, const void*, const void*), void (*freeKey)(void*, void*), void (*freeValue)(void*, void*),
    void* user)
{
    // A zero count becomes 1, so `hash % bucketCount` never divides by zero.
    table->bucketCount = bucketCount ? bucketCount : 1;
    table->buckets = kovCheckAlloc(static_cast<KOVRA_HASH_NODE**>(std::calloc(table->bucketCount, sizeof(KOVRA_HASH_NODE*))));
    table->hash = hash;
    table->equal = equal;
    table->freeKey = freeKey;
    table->freeValue = freeValue;
    table->user = user;
}

KOVRA_RESULT kovHashInsert(KOVRA_HASH* table, void* key, void* value)
{
    const uint32_t hash = table->hash(table->user, key);
    // A duplicate key is refused before a node is taken, and neither free callback runs, so the
    // caller still holds what it passed.
    if (*findSlot(table, key, hash))
        return KOV_E_KEY;
    KOVRA_HASH_NODE* node = takeNode();
    KOVRA_HASH_NODE*& head = table->buckets[hash % table->bucketCount];
    *node = KOVRA_HASH_NODE{hash, key, value, head};
    head = node;
    return KOV_OK;
}

void* kovHashFind(const KOVRA_HASH* table, const void* key)
{
    KOVRA_HASH_NODE* node = *findSlot(table, key, table->hash(table->user, key));
    return node ? node->value : nullptr;
}

KOVRA_RESULT kovHashRemove(KOVRA_HASH* table, const void* key)
{
    KOVRA_HASH_NODE** slot = findSlot(table, key, table->hash(table->user, key));
    KOVRA_HASH_NODE* node = *slot;
    if (!node)
        return KOV_E_KEY;
    *slot = node->next;
    if (table->freeKey)
        table->freeKey(table->user, node->key);
    if (table->freeValue)
        table->freeValue(table->user, node->value);
    returnNode(node);
    return KOV_OK;
}

void kovHashDestroy(KOVRA_HASH* table)
{
    if (!table->buckets)
        return;
    for (uint32_t b = 0; b < table->bucketCount; ++b) {
        // Every key is freed in a first pass before any value; when freeKey is null this loop does
        // nothing.
        for (KOVRA_HASH_NODE* node = table->buckets[b]; node && table->freeKey; node = node->next)
            table->freeKey(table->user, node->key);
    }
    for (uint32_t b = 0; b < table->bucketCount; ++b) {
        KOVRA_HASH_NODE* node = table->buckets[b];
        while (node) {
            // next is read first because returnNode hands the node back to the shared pool.
            KOVRA_HASH_NODE* next = node->next;
            if (table->freeValue)
                table->freeValue(table->user, node->value);
            returnNode(node);
            node = next;
        }
    }
    std::free(table->buckets);
    table->buckets = nullptr;
    table->bucketCount = 0;
}

uint32_t kovHashString(void*, const void* key)
{
    constexpr uint32_t prime = 0x01000193;
    uint32_t h = 0x811C9DC5;
    // A NUL ends the key, so an empty key hashes to 0x811C9DC5; a unit such as 0x3042 mixes in
    // 0x30, then, after another multiply, 0x42.
    for (const auto* p = static_cast<const char16_t*>(key); *p; ++p) {
        h *= prime;
        if (*p <= 0xFF)
            h ^= *p;
        else
            h = ((h ^ (*p >> 8)) * prime) ^ (*p & 0xFFu);
    }
    return h;
}

bool kovHashStringEqual(void*, const void* a, const void* b)
{
    return kovStrEqual(static_cast<const char16_t*>(a), static_cast<const char16_t*>(b));
}

void _kovHashTermNodePool()
{
    // This takes the same lock as takeNode and returnNode.
    KovSpinLockGuard hold(nodePoolLock);
    kovPoolTerm(&nodePool);
}
