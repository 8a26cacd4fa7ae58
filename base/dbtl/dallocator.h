#pragma once

#include "base/dbtl/dsection.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dbtl {

// Fixed-block pool of N blocks of the size of T, guarded by its own section.
// Every block handed out is preceded by a header word: 1 for a pool slot, 0
// for a block taken from the heap because the pool was exhausted (or made for
// another size). Freed slots are reused last-freed-first.
template <class T, std::size_t N>
class DAllocator {
    struct Slot {
        std::uint32_t header;
        alignas(T) std::byte storage[sizeof(T)];
    };

public:
    struct Pool {
        DSection lock;
        std::unique_ptr<Slot[]> blocks;
        std::unique_ptr<Slot*[]> freeStack;
        std::size_t elementSize = 0;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    DAllocator() : pool_(_CreatePool(sizeof(T), N)) {}
    explicit DAllocator(std::unique_ptr<Pool> pool) : pool_(std::move(pool)) {}
    DAllocator(const DAllocator&) = delete;
    DAllocator& operator=(const DAllocator&) = delete;
    virtual ~DAllocator() = default;

    // A pool of `count` slots for elements of `elementSize` bytes; none when
    // the size is 0.
    static std::unique_ptr<Pool> _CreatePool(std::size_t elementSize, std::size_t count)
    {
        if (elementSize == 0)
            return nullptr;
        auto pool = std::make_unique<Pool>();
        DSectionLock hold(pool->lock);
        pool->blocks = std::make_unique<Slot[]>(count);
        pool->freeStack = std::make_unique<Slot*[]>(count);
        pool->elementSize = elementSize;
        pool->capacity = count;
        for (std::size_t i = 0; i < count; ++i) {
            pool->blocks[i].header = 1;
            pool->freeStack[i] = &pool->blocks[i];
        }
        return pool;
    }

    // Never returns null: an exhausted pool serves the block from the heap.
    void* Alloc()
    {
        if (pool_) {
            DSectionLock hold(pool_->lock);
            if (pool_->elementSize == sizeof(T) && pool_->used < pool_->capacity)
                return pool_->freeStack[pool_->used++]->storage;
        }
        Slot* slot = new Slot;
        slot->header = 0;
        return slot->storage;
    }

    // `block` must come from Alloc of this allocator.
    void Free(void* block)
    {
        Slot* slot = SlotOf(block);
        if (slot->header == 0) {
            delete slot;
            return;
        }
        DSectionLock hold(pool_->lock);
        pool_->freeStack[--pool_->used] = slot;
    }

    // True when the block is a slot of a pool, false when it came from the heap.
    static bool IsPoolBlock(const void* block) { return SlotOf(const_cast<void*>(block))->header != 0; }

    bool HasPool() const { return pool_ != nullptr; }
    std::size_t Used() const { return pool_ ? pool_->used : 0; }
    std::size_t Capacity() const { return pool_ ? pool_->capacity : 0; }

private:
    static Slot* SlotOf(void* block)
    {
        return reinterpret_cast<Slot*>(static_cast<std::byte*>(block) - offsetof(Slot, storage));
    }

    std::unique_ptr<Pool> pool_;
};

} // namespace dbtl
