// Framework: allocation through the optional allocator, with sizes checked for overflow and failure a fatal report.

#include "base/kov/kovalloc.h"

#include "base/kov/kovreport.h"

#include <cstdlib>
#include <limits>

void* kovAlloc(const KOVRA_ALLOCATOR* allocator, size_t n)
{
    // A zero-byte request is made as one byte, since malloc and realloc may answer a zero size
    // with null.
    const size_t bytes = n ? n : 1;
    return kovCheckAlloc(allocator ? allocator->alloc(allocator->user, bytes) : std::malloc(bytes));
}

void* kovRealloc(const KOVRA_ALLOCATOR* allocator, void* p, size_t n)
{
    const size_t bytes = n ? n : 1;
    return kovCheckAlloc(allocator ? allocator->realloc(allocator->user, p, bytes) : std::realloc(p, bytes));
}

void* kovAlignedAlloc(const KOVRA_ALLOCATOR* allocator, size_t n, size_t alignment)
{
    // Rounds n up to a multiple of alignment, as std::aligned_alloc needs: n = 100 with alignment
    // 64 gives 128.
    const size_t bytes = (n + alignment - 1) / alignment * alignment;
    // A wrap past the largest size_t leaves bytes smaller than n, which is reported as out of
    // memory.
    if (bytes < n)
        _kovReportOutOfMemory();
    // n = 0 rounds to 0, so the run-time path asks for one alignment unit instead.
    return kovCheckAlloc(allocator ? allocator->alignedAlloc(allocator->user, bytes, alignment)
                                   : std::aligned_alloc(alignment, bytes ? bytes : alignment));
}

void kovAlignedFree(const KOVRA_ALLOCATOR* allocator, void* p)
{
    if (allocator)
        allocator->alignedFree(allocator->user, p);
    else
        std::free(p);
}

void kovFree(void* allocator, void* p)
{
    // The untyped first argument is read back as the allocator; null selects std::free.
    const auto* a = static_cast<const KOVRA_ALLOCATOR*>(allocator);
    if (a)
        a->free(a->user, p);
    else
        std::free(p);
}

size_t kovAllocBytes(size_t n, size_t size)
{
    // size 0 skips the check and yields 0. Otherwise any n above the largest size_t divided by
    // size is reported: size 8 allows n only up to a quarter of that limit, halved.
    if (size != 0 && n > std::numeric_limits<size_t>::max() / size)
        _kovReportOutOfMemory();
    return n * size;
}
