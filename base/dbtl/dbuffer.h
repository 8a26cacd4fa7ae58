#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"

#include <cstddef>
#include <limits>
#include <new>

namespace dbtl {

// Growable array whose capacity only grows, in whole multiples of N
// elements. The buffer keeps no element count: its owner does. Pointers into
// the storage are invalid after a call that changed the capacity.
template <class T, std::size_t N>
class DBuffer : public DObject {
    static_assert(N > 0, "the growth step must be at least one element");

public:
    DBuffer() = default;
    DBuffer(const DBuffer&) = delete;
    DBuffer& operator=(const DBuffer&) = delete;
    ~DBuffer() override
    {
        capacity_ = 0;
        storage_.Release();
    }

    // Capacity at least n, keeping the elements. Throws std::bad_alloc and
    // leaves the buffer unchanged when memory runs out.
    void _Grow(std::size_t n)
    {
        if (capacity_ >= n)
            return;
        const std::size_t grown = RoundUp(n);
        rcptr<T> larger;
        larger.Alloc(grown);
        for (std::size_t i = 0; i < capacity_; ++i)
            larger[i] = storage_[i];
        storage_ = std::move(larger);
        capacity_ = grown;
    }

    // Capacity at least n; the old contents are discarded when it grows.
    void Reserve(std::size_t n)
    {
        if (capacity_ >= n)
            return;
        const std::size_t grown = RoundUp(n);
        capacity_ = 0;
        storage_.Alloc(grown);
        capacity_ = grown;
    }

    // Gives the storage back; the buffer is empty again and can grow anew.
    void FreeStorage()
    {
        storage_.Release();
        capacity_ = 0;
    }

    T& operator[](std::size_t i) { return storage_[i]; }
    const T& operator[](std::size_t i) const { return storage_[i]; }
    const rcptr<T>& Storage() const { return storage_; }
    std::size_t GetCapacity() const { return capacity_; }

private:
    static std::size_t RoundUp(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() - (N - 1))
            throw std::bad_alloc();
        return (n + N - 1) / N * N;
    }

    rcptr<T> storage_;
    std::size_t capacity_ = 0;
};

} // namespace dbtl
