#pragma once

#include "base/dbtl/dbuffer.h"
#include "base/dbtl/rcptr.h"

#include <algorithm>
#include <cstdint>
#include <functional>

// Where the depth-sorted queue keeps its copies of what is queued until it
// empties: runs handed out one after another from blocks, so that a frame's
// copies lie side by side in memory instead of in one buffer per element.
// A block never moves once it exists, so what a callback queues while the
// queue draws leaves every run already handed out where it is. The blocks
// stay for the next frame and only grow in number.
template <class T, std::uint32_t kBlockItems>
class L3DZsdArena {
public:
    // A run of `n` > 0 items, valid until Empty. Throws std::bad_alloc when
    // a new block cannot be had, every run handed out staying as it was.
    T* Take(std::uint32_t n)
    {
        if (current_ < blockCount_ && blocks_[current_].capacity - used_ >= n)
            return TakeFromCurrentBlock(n);
        return TakeFromLaterBlock(n);
    }

    // Whether `item` lies in one of the blocks; if so, `handedOut` is the
    // number of items from it to the end of what its block has handed out
    // since the last Empty (0 when it lies past that). The current block,
    // where a run just taken lies, is looked at first.
    bool Locate(const T* item, std::uint32_t& handedOut) const
    {
        if (current_ < blockCount_ && LocateIn(current_, used_, item, handedOut))
            return true;
        for (std::uint32_t b = blockCount_; b-- > 0;) {
            if (b != current_ && LocateIn(b, b < current_ ? blocks_[b].used : 0, item, handedOut))
                return true;
        }
        return false;
    }

    // Every run is free again; the blocks stay.
    void Empty()
    {
        current_ = 0;
        used_ = 0;
    }

private:
    struct Block {
        dbtl::rcptr<T> items;
        std::uint32_t capacity = 0;
        std::uint32_t used = 0; // handed out, for a block left behind
    };

    // Locate within block `b`, of which `used` items are handed out.
    bool LocateIn(std::uint32_t b, std::uint32_t used, const T* item, std::uint32_t& handedOut) const
    {
        const T* first = blocks_[b].items.Get();
        if (!(std::less_equal<const T*>()(first, item) && std::less<const T*>()(item, first + blocks_[b].capacity)))
            return false;
        const auto at = static_cast<std::uint32_t>(item - first);
        handedOut = at < used ? used - at : 0;
        return true;
    }

    T* TakeFromCurrentBlock(std::uint32_t n)
    {
        T* run = blocks_[current_].items.Get() + used_;
        used_ += n;
        return run;
    }

    // Take's way when the current block is full: on to the next block with
    // room, or a new one.
    [[gnu::noinline]] T* TakeFromLaterBlock(std::uint32_t n)
    {
        while (current_ < blockCount_) {
            if (blocks_[current_].capacity - used_ >= n)
                return TakeFromCurrentBlock(n);
            blocks_[current_++].used = used_;
            used_ = 0;
        }
        Block block;
        block.capacity = std::max(n, kBlockItems);
        block.items.Alloc(block.capacity);
        blocks_._Grow(std::size_t{blockCount_} + 1);
        blocks_[blockCount_] = std::move(block);
        current_ = blockCount_++;
        used_ = n;
        return blocks_[current_].items.Get();
    }

    dbtl::DBuffer<Block, 8> blocks_;
    std::uint32_t blockCount_ = 0;
    std::uint32_t current_ = 0;
    std::uint32_t used_ = 0;
};
