#pragma once

#include "base/dbtl/dbuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Records of one kind in blocks of N that are kept until Clear, handed out
// from a stack: the last record freed is the first taken again. An empty
// stack takes a new block and pushes its records first to last, so the
// block's last record goes out first. Once the blocks suffice nothing is
// allocated. The stack's capacity at least doubles when it grows, so a pool
// of n records has copied its stack fewer than 2n entries in all.
template <class T, std::uint32_t N>
class L3DEffectPool {
public:
    T* Take()
    {
        if (freeCount_ == 0)
            _AddBlock();
        return freeStack_[--freeCount_];
    }

    // The stack holds every record of the blocks, so it never grows here.
    void Free(T* record) { freeStack_[freeCount_++] = record; }

    void Clear()
    {
        freeCount_ = 0;
        freeStack_.FreeStorage();
        blocks_.clear();
    }

    std::uint32_t GetFreeCount() const { return freeCount_; }
    std::uint32_t GetBlockCount() const { return static_cast<std::uint32_t>(blocks_.size()); }
    std::size_t GetStackCapacity() const { return freeStack_.GetCapacity(); }
    // Record i of block b, in block order.
    const T* GetRecord(std::uint32_t b, std::uint32_t i) const { return &blocks_[b][i]; }

private:
    void _AddBlock()
    {
        const std::size_t needed = (blocks_.size() + 1) * N;
        if (freeStack_.GetCapacity() < needed)
            freeStack_._Grow(std::max(needed, 2 * freeStack_.GetCapacity()));
        blocks_.push_back(std::make_unique<T[]>(N));
        T* block = blocks_.back().get();
        for (std::uint32_t i = 0; i < N; ++i)
            freeStack_[freeCount_++] = &block[i];
    }

    std::vector<std::unique_ptr<T[]>> blocks_;
    std::uint32_t freeCount_ = 0;
    dbtl::DBuffer<T*, N> freeStack_;
};
