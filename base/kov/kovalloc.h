#pragma once

#include <cstddef>

// Optional allocator of the framework containers; a null allocator means the
// run-time library's malloc family. Every callback gets `user` first.
struct KOVRA_ALLOCATOR {
    void* (*alloc)(void* user, size_t n);
    void (*free)(void* user, void* p);
    void* (*realloc)(void* user, void* p, size_t n);
    void* (*alignedAlloc)(void* user, size_t n, size_t alignment);
    void (*alignedFree)(void* user, void* p);
    void* user;
};

// Allocation failure is a fatal report, never a null result.
void* kovAlloc(const KOVRA_ALLOCATOR* allocator, size_t n);
void* kovRealloc(const KOVRA_ALLOCATOR* allocator, void* p, size_t n);
void* kovAlignedAlloc(const KOVRA_ALLOCATOR* allocator, size_t n, size_t alignment);
void kovAlignedFree(const KOVRA_ALLOCATOR* allocator, void* p);
// Takes the allocator as an untyped first argument so that it also serves
// as a list release callback (user word = the allocator).
void kovFree(void* allocator, void* p);

// n * size, or a fatal report when that overflows.
size_t kovAllocBytes(size_t n, size_t size);
