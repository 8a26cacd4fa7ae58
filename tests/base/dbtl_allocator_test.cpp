/*
 * Checks the pool allocators by what they return: DRefCountPool hands out 4096 pool blocks before
 * turning to the heap, counts only pool blocks in Used, and reuses a freed slot. DAllocator
 * returns freed blocks in reverse order of freeing and keeps its type's alignment in pool and heap
 * alike. Pools that cannot serve still answer from the heap, and the shared count-block pool is
 * one object of 4096 blocks.
 */
#include "base/dbtl/dallocator.h"
#include "base/dbtl/drefcount.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dbtl::DRefCountPool;

TEST(DAllocator, ThePoolIsExhaustedAfter4096BlocksAndTheNextComesFromTheHeap)
{
    DRefCountPool allocator;
    std::vector<void*> blocks;
    for (int i = 0; i < 4096; ++i)
        blocks.push_back(allocator.Alloc());
    EXPECT_EQ(allocator.Used(), 4096u);
    for (void* block : blocks)
        EXPECT_TRUE(DRefCountPool::IsPoolBlock(block));

    // The 4097th request finds the pool full, so it comes from the heap; freeing it leaves Used at
    // 4096 since heap blocks are not counted.
    void* fromHeap = allocator.Alloc();
    EXPECT_FALSE(DRefCountPool::IsPoolBlock(fromHeap));
    allocator.Free(fromHeap);
    EXPECT_EQ(allocator.Used(), 4096u);

    void* released = blocks[1234];
    allocator.Free(released);
    EXPECT_EQ(allocator.Used(), 4095u);
    // With exactly one slot free, the next Alloc must hand back that same address.
    blocks[1234] = allocator.Alloc();
    EXPECT_EQ(blocks[1234], released);

    for (void* block : blocks)
        allocator.Free(block);
    EXPECT_EQ(allocator.Used(), 0u);
}

TEST(DAllocator, FreedBlocksComeBackLastFreedFirst)
{
    dbtl::DAllocator<double, 8> allocator;
    void* a = allocator.Alloc();
    void* b = allocator.Alloc();
    void* c = allocator.Alloc();
    allocator.Free(a);
    allocator.Free(c);
    allocator.Free(b);
    // Freed as a, c, b, so b comes back first, then c, then a.
    EXPECT_EQ(allocator.Alloc(), b);
    EXPECT_EQ(allocator.Alloc(), c);
    EXPECT_EQ(allocator.Alloc(), a);
}

TEST(DAllocator, BlocksAreAlignedForTheirType)
{
    struct alignas(32) Wide {
        char bytes[32];
    };
    dbtl::DAllocator<Wide, 2> allocator;
    void* blocks[3];
    for (void*& block : blocks) { // two pool slots, then the heap
        block = allocator.Alloc();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(Wide), 0u);
    }
    for (void* block : blocks)
        allocator.Free(block);
}

TEST(DAllocator, APoolForElementSizeZeroIsNotMade)
{
    EXPECT_EQ(DRefCountPool::_CreatePool(0, 4096), nullptr);
    DRefCountPool allocator(DRefCountPool::_CreatePool(0, 4096));
    EXPECT_FALSE(allocator.HasPool());
    void* block = allocator.Alloc(); // still served, from the heap
    EXPECT_FALSE(DRefCountPool::IsPoolBlock(block));
    allocator.Free(block);
}

TEST(DAllocator, APoolMadeForAnotherSizeServesFromTheHeap)
{
    // The pool's element size is one byte larger than a DRefCount, so Alloc bypasses it and Used
    // stays 0.
    DRefCountPool allocator(DRefCountPool::_CreatePool(sizeof(dbtl::DRefCount) + 1, 4));
    void* block = allocator.Alloc();
    EXPECT_FALSE(DRefCountPool::IsPoolBlock(block));
    EXPECT_EQ(allocator.Used(), 0u);
    allocator.Free(block);
}

TEST(DAllocator, TheCountBlockPoolIsOneSharedObject)
{
    EXPECT_EQ(&dbtl::CountBlockPool(), &dbtl::CountBlockPool());
    EXPECT_EQ(dbtl::CountBlockPool().Capacity(), 4096u);
}

} // namespace
