#pragma once

#include "base/kov/kovalloc.h"

#include <cstddef>

// Growable array of fixed-size elements. All zero but element size and step
// is an empty array.
struct KOVRA_ARRAY {
    size_t elementSize;
    size_t step; // capacity grows in multiples of it
    const KOVRA_ALLOCATOR* allocator;
    size_t count;
    void* items;
    size_t capacity;
};

// Sets the count, growing the capacity to n rounded up to the step; the
// array never shrinks. Returns the items.
void* kovArraySetSize(size_t n, KOVRA_ARRAY* array);

// Frees the items and empties the array (element size and step stay).
void kovArrayFree(KOVRA_ARRAY* array);
