#pragma once

#include "base/dbtl/drefcount.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace dbtl {

namespace detail {
template <class U>
void DestroyArray(void* block)
{
    delete[] static_cast<U*>(block);
}

template <class U>
void DestroyObject(void* block)
{
    delete static_cast<U*>(block);
}
} // namespace detail

// Reference-counted pointer to an owned array (one object is an array of one)
// whose count lives in a block from the count-block pool. Without a count
// block the pointer designates memory it does not own and counts nothing.
//
// The reference count is a plain integer, not an atomic: copying or releasing
// pointers to the same block from two threads at once is not allowed. Only
// the pool is thread-safe. Objects used by a second thread (a sound stream's
// worker, for instance) are reached there through a plain pointer while the
// owning thread keeps the counted reference and joins the worker before it
// releases it.
template <class T>
class rcptr_watch;

template <class T>
class rcptr {
public:
    rcptr() = default;

    // A pointer that does not own `object`; copies and releases never count
    // or free it, so it must not outlive what it designates.
    static rcptr Unowned(T* object)
    {
        rcptr p;
        p.pointer_ = object;
        return p;
    }

    rcptr(const rcptr& other) : count_(other.count_), pointer_(other.pointer_) { AddRef(); }

    template <class U>
        requires std::convertible_to<U*, T*>
    rcptr(const rcptr<U>& other) : count_(other.count_), pointer_(other.pointer_)
    {
        AddRef();
    }

    rcptr(rcptr&& other) noexcept
        : count_(std::exchange(other.count_, nullptr)), pointer_(std::exchange(other.pointer_, nullptr))
    {
    }

    // Adds the source's reference before dropping its own, so assigning a
    // pointer to itself never destroys the block.
    rcptr& operator=(const rcptr& other)
    {
        DRefCount* count = other.count_;
        T* pointer = other.pointer_;
        if (count)
            ++count->references;
        Release();
        count_ = count;
        pointer_ = pointer;
        return *this;
    }

    rcptr& operator=(rcptr&& other) noexcept
    {
        if (this != &other) {
            Release();
            count_ = std::exchange(other.count_, nullptr);
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }

    ~rcptr() { Release(); }

    // Takes over the other pointer's reference without counting; the other
    // pointer is left empty.
    void Attach(rcptr& other) { *this = std::move(other); }

    // Drops this pointer's reference (destroying the array with the last one)
    // and empties the pointer.
    void Release()
    {
        DRefCount* count = std::exchange(count_, nullptr);
        pointer_ = nullptr;
        if (count && --count->references == 0) {
            if (count->block)
                count->destroy(count->block);
            CountBlockPool().Free(count);
        }
    }

    void Reset() { Release(); }

    // Holds a new object of T, or of a class derived from T, made from `args`.
    template <class U = T, class... Args>
        requires std::convertible_to<U*, T*>
    void Create(Args&&... args)
    {
        Release();
        U* object = new U(std::forward<Args>(args)...);
        Adopt(object, object, &detail::DestroyObject<U>);
    }

    // Holds a new array of n default-initialised elements; n = 0 leaves the
    // pointer empty. A throwing element constructor leaves it empty too, with
    // every element already made destroyed and nothing leaked.
    void Alloc(std::size_t n)
    {
        Release();
        if (n == 0)
            return;
        if (n > std::numeric_limits<std::ptrdiff_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        T* array = new T[n];
        Adopt(array, array, &detail::DestroyArray<T>);
    }

    // A counted copy designating `bytes` bytes further into the same block.
    rcptr CopyOffset(std::ptrdiff_t bytes) const
    {
        rcptr view(*this);
        view.pointer_ = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(pointer_) + bytes);
        return view;
    }

    rcptr Copy() const { return *this; }

    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    T& operator[](std::size_t i) const { return pointer_[i]; }
    explicit operator bool() const { return pointer_ != nullptr; }

    bool IsOwning() const { return count_ != nullptr; }
    std::int32_t UseCount() const { return count_ ? count_->references : 0; }
    // True when both pointers share one count block (or are both uncounted).
    bool SharesBlockWith(const rcptr& other) const { return count_ == other.count_; }

    friend bool operator==(const rcptr& a, const rcptr& b) { return a.pointer_ == b.pointer_; }

private:
    template <class>
    friend class rcptr;
    template <class>
    friend class rcptr_watch;

    void AddRef() const
    {
        if (count_)
            ++count_->references;
    }

    void Adopt(void* block, T* first, void (*destroy)(void*))
    {
        void* memory;
        try {
            memory = CountBlockPool().Alloc();
        } catch (...) {
            destroy(block);
            throw;
        }
        count_ = new (memory) DRefCount{1, block, destroy};
        pointer_ = first;
    }

    DRefCount* count_ = nullptr;
    T* pointer_ = nullptr;
};

} // namespace dbtl
