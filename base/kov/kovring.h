#pragma once

#include "base/kov/kovalloc.h"

#include <cstddef>

// Ring buffer of fixed-size elements. Empty when read = write; one slot
// always stays empty, so capacity k holds k - 1 elements. With a growth step
// a full ring grows by `step` elements, keeping the order; with step 0 it
// stays fixed and refuses what does not fit.
struct KOVRA_RING {
    size_t elementSize;
    size_t step;
    const KOVRA_ALLOCATOR* allocator;
    void* storage;
    size_t capacity;
    size_t read;
    size_t write;
};

void kovRingInit(KOVRA_RING* ring, size_t elementSize, size_t capacity, size_t step, const KOVRA_ALLOCATOR* allocator);
void kovRingTerm(KOVRA_RING* ring);
// Number of elements written / read.
size_t kovRingWrite(KOVRA_RING* ring, const void* source, size_t n);
size_t kovRingRead(KOVRA_RING* ring, void* destination, size_t n);
