/*
 * Exercises the kov container primitives with GoogleTest: a growable array, an intrusive circular
 * list with a release callback, a block pool, a string-keyed hash table with pluggable hash,
 * equality and free callbacks, and a ring buffer that is either fixed or growing. Each test builds
 * its container on the stack, drives it through edge cases while reading public fields such as
 * count and capacity, and ends with the matching free, destroy or term call.
 */
#include "base/kov/kovarray.h"
#include "base/kov/kovhash.h"
#include "base/kov/kovlist.h"
#include "base/kov/kovpool.h"
#include "base/kov/kovring.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(KovArray, GrowsInStepsAndNeverShrinks)
{
    // The test expects capacity to move in steps of 8: a size of 3 gives 8, a size of 9 gives 16,
    // and a size of 0 keeps both the buffer and its capacity.
    KOVRA_ARRAY array{4, 8, nullptr, 0, nullptr, 0};
    kovArraySetSize(3, &array);
    EXPECT_EQ(array.capacity, 8u);
    void* items = array.items;
    kovArraySetSize(0, &array);
    EXPECT_EQ(array.count, 0u);
    EXPECT_EQ(array.items, items);
    EXPECT_EQ(array.capacity, 8u);
    kovArraySetSize(9, &array);
    EXPECT_EQ(array.capacity, 16u);
    EXPECT_EQ(array.count, 9u);
    kovArrayFree(&array);
    EXPECT_EQ(array.items, nullptr);
}

// Element with an embedded node; the list is given offsetof(Item, link) so that it can get from a
// node back to its Item when calling the release callback.
struct Item {
    int value;
    KOVRA_LIST_NODE link;
};

TEST(KovList, RemoveAllReleasesFirstElementFirst)
{
    std::vector<int> released;
    KOVRA_LIST list;
    kovListInit(&list, offsetof(Item, link),
        [](void* user, void* element) { static_cast<std::vector<int>*>(user)->push_back(static_cast<Item*>(element)->value); },
        &released);
    // After three tail adds and one head add the order is 0, 1, 2, 3. Removing the value-2 node
    // also releases it, which is why 2 leads the expected order; RemoveAll then releases the rest
    // head to tail: 0, 1, 3.
    Item items[4] = {{1, {}}, {2, {}}, {3, {}}, {0, {}}};
    kovListAddTail(&list, &items[0].link);
    kovListAddTail(&list, &items[1].link);
    kovListAddTail(&list, &items[2].link);
    kovListAddHead(&list, &items[3].link);
    EXPECT_EQ(list.count, 4u);

    // Removing the header does nothing; removing a node returns its successor.
    EXPECT_EQ(kovListRemove(&list, &list.head), &list.head);
    EXPECT_EQ(kovListRemove(&list, &items[1].link), &items[2].link);
    kovListRemoveAll(&list);
    EXPECT_EQ(released, (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(list.count, 0u);
    // An emptied list is a header linked to itself both ways.
    EXPECT_EQ(list.head.next, &list.head);
    EXPECT_EQ(list.head.prev, &list.head);
}

TEST(KovPool, HandsOutAlignedBlocksAndRefusesADoubleFree)
{
    KOVRA_POOL pool;
    // A request of 20 bytes comes back as 32-byte blocks, each checked for 16-byte alignment.
    kovPoolInit(20, 4, &pool);
    EXPECT_EQ(pool.blockSize, 32u);
    std::set<void*> blocks;
    for (int i = 0; i < 9; ++i) {
        void* b = kovPoolAlloc(&pool);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
        blocks.insert(b);
    }
    EXPECT_EQ(blocks.size(), 9u);
    EXPECT_EQ(pool.chunkCount, 3u);

    void* victim = *blocks.begin();
    kovPoolFree(&pool, victim);
    EXPECT_EQ(pool.used, 8u);
    // Freeing the same block twice, or a pointer the pool never gave out, leaves the used count at
    // 8.
    kovPoolFree(&pool, victim);
    EXPECT_EQ(pool.used, 8u);
    int foreign = 0;
    kovPoolFree(&pool, &foreign);
    EXPECT_EQ(pool.used, 8u);
    // The freed block is handed out again before the pool grows.
    EXPECT_EQ(kovPoolAlloc(&pool), victim);
    EXPECT_EQ(pool.chunkCount, 3u);
    // After term the pool holds no chunks but can still allocate, so a second term is needed to
    // release what that allocation made.
    kovPoolTerm(&pool);
    EXPECT_EQ(pool.chunkCount, 0u);
    EXPECT_NE(kovPoolAlloc(&pool), nullptr);
    kovPoolTerm(&pool);
}

TEST(KovHash, FnvVectors)
{
    EXPECT_EQ(kovHashString(nullptr, u""), 0x811C9DC5u);
    // A unit of 0xFF or less adds one multiply-xor step, not two: A is one step, ab is two.
    EXPECT_EQ(kovHashString(nullptr, u"A"), (0x811C9DC5u * 0x01000193u) ^ 0x41u);
    // A unit above 0xFF: high byte first, then low byte, FNV-1 order.
    const uint32_t h1 = (0x811C9DC5u * 0x01000193u) ^ 0x30u;
    EXPECT_EQ(kovHashString(nullptr, u"\u3042"), (h1 * 0x01000193u) ^ 0x42u);
    EXPECT_EQ(kovHashString(nullptr, u"ab"), ((((0x811C9DC5u * 0x01000193u) ^ 0x61u) * 0x01000193u) ^ 0x62u));
}

struct Freed {
    std::vector<std::u16string> keys;
    std::vector<intptr_t> values;
};

// Sends every key to one bucket so that insert, find and remove all work along a single collision
// chain.
uint32_t collideAll(void*, const void*)
{
    return 7;
}

TEST(KovHash, InsertFindRemoveUnderCollisions)
{
    Freed freed;
    KOVRA_HASH table;
    kovHashInit(&table, 4, collideAll, kovHashStringEqual,
        [](void* user, void* key) { static_cast<Freed*>(user)->keys.push_back(static_cast<char16_t*>(key)); },
        [](void* user, void* value) { static_cast<Freed*>(user)->values.push_back(reinterpret_cast<intptr_t>(value)); },
        &freed);
    // a2 is a separate array with the same text as a, so the duplicate is caught by content
    // through kovHashStringEqual; its key never reaches the free callback.
    char16_t a[] = u"alpha", b[] = u"beta", c[] = u"gamma", a2[] = u"alpha";
    EXPECT_EQ(kovHashInsert(&table, a, reinterpret_cast<void*>(1)), KOV_OK);
    EXPECT_EQ(kovHashInsert(&table, b, reinterpret_cast<void*>(2)), KOV_OK);
    EXPECT_EQ(kovHashInsert(&table, c, reinterpret_cast<void*>(3)), KOV_OK);
    EXPECT_EQ(kovHashInsert(&table, a2, reinterpret_cast<void*>(9)), KOV_E_KEY);
    EXPECT_EQ(kovHashFind(&table, u"alpha"), reinterpret_cast<void*>(1));
    EXPECT_EQ(kovHashFind(&table, u"beta"), reinterpret_cast<void*>(2));
    EXPECT_EQ(kovHashFind(&table, u"delta"), nullptr);

    EXPECT_EQ(kovHashRemove(&table, u"beta"), KOV_OK);
    // Remove frees the key through the callback at once; a second remove finds nothing and returns
    // KOV_E_KEY.
    EXPECT_EQ(kovHashRemove(&table, u"beta"), KOV_E_KEY);
    EXPECT_EQ(freed.keys, std::vector<std::u16string>{u"beta"});
    EXPECT_EQ(kovHashFind(&table, u"alpha"), reinterpret_cast<void*>(1));
    EXPECT_EQ(kovHashFind(&table, u"gamma"), reinterpret_cast<void*>(3));

    kovHashDestroy(&table);
    EXPECT_EQ(freed.keys.size(), 3u);
    EXPECT_EQ(freed.values.size(), 3u);
}

TEST(KovHash, StringKeysSpreadOverBuckets)
{
    KOVRA_HASH table;
    // With no free callbacks the table only points at strings owned by keys, so keys is filled
    // completely before the first insert and never moves afterwards.
    kovHashInit(&table, 256, kovHashString, kovHashStringEqual, nullptr, nullptr, nullptr);
    std::vector<std::u16string> keys;
    for (int i = 0; i < 500; ++i)
        keys.push_back(u"file" + std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(1, char16_t(0x3000 + i)));
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(kovHashInsert(&table, keys[i].data(), &keys[i]), KOV_OK);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(kovHashFind(&table, keys[i].c_str()), &keys[i]);
    kovHashDestroy(&table);
}

TEST(KovRing, FixedRingKeepsOneSlotFree)
{
    KOVRA_RING ring;
    // With 4 slots and a growth of 0 the ring is fixed; one slot stays free, so writing 5 items
    // stores 3.
    kovRingInit(&ring, sizeof(int), 4, 0, nullptr);
    const int in[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(kovRingWrite(&ring, in, 5), 3u);
    int out[5] = {};
    EXPECT_EQ(kovRingRead(&ring, out, 2), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    // Wraps around the end of the storage.
    EXPECT_EQ(kovRingWrite(&ring, in + 3, 2), 2u);
    EXPECT_EQ(kovRingRead(&ring, out, 5), 3u);
    EXPECT_EQ((std::vector<int>(out, out + 3)), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(kovRingRead(&ring, out, 1), 0u);
    kovRingTerm(&ring);
}

TEST(KovRing, GrowingRingKeepsOrderAcrossTheWrap)
{
    KOVRA_RING ring;
    // Starts at 4 slots with a growth of 4: after writing 3 and reading 2, one item is left, and 5
    // more make 6, too many for 4 slots, so capacity grows once, to 8, keeping 3 ahead of the new
    // items.
    kovRingInit(&ring, sizeof(int), 4, 4, nullptr);
    const int first[3] = {1, 2, 3};
    int out[16] = {};
    ASSERT_EQ(kovRingWrite(&ring, first, 3), 3u);
    ASSERT_EQ(kovRingRead(&ring, out, 2), 2u);
    const int more[5] = {4, 5, 6, 7, 8};
    EXPECT_EQ(kovRingWrite(&ring, more, 5), 5u);
    EXPECT_EQ(ring.capacity, 8u);
    EXPECT_EQ(kovRingRead(&ring, out, 16), 6u);
    EXPECT_EQ((std::vector<int>(out, out + 6)), (std::vector<int>{3, 4, 5, 6, 7, 8}));
    kovRingTerm(&ring);

    KOVRA_RING empty;
    kovRingInit(&empty, sizeof(int), 0, 1, nullptr);
    EXPECT_EQ(kovRingWrite(&empty, more, 5), 5u);
    EXPECT_EQ(kovRingRead(&empty, out, 16), 5u);
    EXPECT_EQ(out[4], 8);
    kovRingTerm(&empty);
}

} // namespace
