#pragma once

// The bytes the process holds from the heap right now, for tests that bound
// what some work keeps allocated: read from the sanitizer's allocator where
// one replaces the heap (it then answers for every library), else from the
// C library's.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (g++ ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace heaptest {

inline std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace heaptest
