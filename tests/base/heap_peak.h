#pragma once

// The most the heap in use grew by over some work, for tests that bound what
// the work holds at its worst, not only what it keeps. It counts through the
// sanitizer's allocation hooks, which see every library's allocations; in a
// build without the sanitizer nothing is counted (available() is false).
#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own interface (g++ ships no header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace heaptest {

namespace detail {

// Bytes allocated less bytes freed since the watch began, and the most that
// has been.
inline std::atomic<std::int64_t> growth{0};
inline std::atomic<std::int64_t> most{0};
inline std::atomic<bool> watching{false};

inline void allocated(const volatile void*, std::size_t size)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    const std::int64_t now = growth.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
}

#if defined(__SANITIZE_ADDRESS__)
inline void freed(const volatile void* pointer)
{
    if (pointer && watching.load(std::memory_order_relaxed))
        growth.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer)));
}
#endif

} // namespace detail

// Watches while it lives; one at a time.
class HeapPeak {
public:
    HeapPeak()
    {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&detail::allocated, &detail::freed);
        (void)installed;
#endif
        detail::growth = 0;
        detail::most = 0;
        detail::watching = true;
    }
    ~HeapPeak() { detail::watching = false; }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    static constexpr bool available()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }

    // The most the heap grew by since the watch began.
    std::size_t peak() const { return static_cast<std::size_t>(detail::most.load()); }
};

} // namespace heaptest
