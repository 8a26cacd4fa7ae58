#pragma once

// What the model benchmarks measure besides time: every allocation of the
// program, counted by replacing the global operator new, and the thread's
// processor time, so that other work on a shared machine does not skew a
// ratio. The replacement defines the global operators, so exactly one source
// file of a benchmark program includes this header.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <time.h>

inline std::atomic<std::uint64_t> allocations{0};

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

// The replaced operator new takes its memory from malloc, so free is the
// matching release, whatever the compiler infers from the names.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

inline double Seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
