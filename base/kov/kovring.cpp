// Framework: the ring buffer's set-up, growth, and writing and reading of elements.

#include "base/kov/kovring.h"

#include <cstring>

namespace {

// Byte address of element `index` in the storage; callers keep `index` below `capacity`.
char* slot(const KOVRA_RING* ring, size_t index)
{
    return static_cast<char*>(ring->storage) + index * ring->elementSize;
}

// Allocates `capacity + step` elements and copies the live elements into them in order, starting
// at 0. The old storage is freed, `read` becomes 0 and `write` becomes the element count.
void grow(KOVRA_RING* ring)
{
    const size_t capacity = ring->capacity + ring->step;
    auto* storage = static_cast<char*>(kovAlloc(ring->allocator, kovAllocBytes(capacity, ring->elementSize)));
    size_t count = 0;
    if (ring->capacity > 0) {
        // When `write >= read`, the elements are one run. Otherwise they run to the end of the
        // storage and wrap. Example: capacity 4, read 3, write 1 copies slot 3 and then slot 0, so
        // count is 2.
        const size_t tail = ring->write >= ring->read ? ring->write : ring->capacity;
        std::memcpy(storage, slot(ring, ring->read), (tail - ring->read) * ring->elementSize);
        count = tail - ring->read;
        if (ring->write < ring->read) {
            std::memcpy(storage + count * ring->elementSize, ring->storage, ring->write * ring->elementSize);
            count += ring->write;
        }
        kovFree(const_cast<KOVRA_ALLOCATOR*>(ring->allocator), ring->storage);
    }
    ring->storage = storage;
    ring->capacity = capacity;
    ring->read = 0;
    ring->write = count;
}

} // namespace

void kovRingInit(KOVRA_RING* ring, size_t elementSize, size_t capacity, size_t step, const KOVRA_ALLOCATOR* allocator)
{
    ring->elementSize = elementSize;
    ring->step = step;
    ring->allocator = allocator;
    // Capacity 0 leaves the storage null: the first write grows it, or with step 0 refuses
    // everything.
    ring->storage = capacity ? kovAlloc(allocator, kovAllocBytes(capacity, elementSize)) : nullptr;
    ring->capacity = capacity;
    ring->read = 0;
    ring->write = 0;
}

void kovRingTerm(KOVRA_RING* ring)
{
    if (ring->storage)
        kovFree(const_cast<KOVRA_ALLOCATOR*>(ring->allocator), ring->storage);
    ring->storage = nullptr;
    ring->capacity = 0;
    ring->read = 0;
    ring->write = 0;
}

size_t kovRingWrite(KOVRA_RING* ring, const void* source, size_t n)
{
    const auto* from = static_cast<const char*>(source);
    size_t written = 0;
    for (; written < n; ++written) {
        // Capacity 0 counts as full, so the first write allocates. One slot always stays empty,
        // which tells full from empty.
        auto full = [ring] { return ring->capacity == 0 || (ring->write + 1) % ring->capacity == ring->read; };
        // With a fixed ring, writing stops here and returns the count written so far.
        if (full() && ring->step == 0)
            break;
        // A loop, since one growth may not be enough. Example: capacity 0 and step 1 grow to 1,
        // which is still full ((0 + 1) % 1 == 0 == read), and then grow to 2.
        while (full())
            grow(ring);
        std::memcpy(slot(ring, ring->write), from + written * ring->elementSize, ring->elementSize);
        ring->write = (ring->write + 1) % ring->capacity;
    }
    return written;
}

size_t kovRingRead(KOVRA_RING* ring, void* destination, size_t n)
{
    auto* to = static_cast<char*>(destination);
    size_t count = 0;
    // `read == write` means empty, so fewer than `n` elements may come back.
    while (count < n && ring->read != ring->write) {
        std::memcpy(to + count * ring->elementSize, slot(ring, ring->read), ring->elementSize);
        ring->read = (ring->read + 1) % ring->capacity;
        ++count;
    }
    return count;
}
