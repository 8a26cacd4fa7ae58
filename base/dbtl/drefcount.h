#pragma once

#include "base/dbtl/dallocator.h"

#include <cstdint>

namespace dbtl {

// The count block shared by every counted pointer to one owned array. It also
// carries the function that destroys the array with the element type it was
// made with, so a pointer typed for a base class releases a derived object
// correctly.
struct DRefCount {
    std::int32_t references;
    void* block;
    void (*destroy)(void* block);
};

using DRefCountPool = DAllocator<DRefCount, 4096>;

// The pool every count block of the program comes from. It is made on first
// use and never destroyed, so counted pointers inside static objects can still
// release into it while the program exits.
DRefCountPool& CountBlockPool();

} // namespace dbtl
