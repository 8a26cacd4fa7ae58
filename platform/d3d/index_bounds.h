#pragma once

#include <cstdint>

#include "platform/d3d/d3d9_formats.h"

namespace d3d9 {

// The smallest and largest of a run of indices.
struct IndexBounds {
    uint32_t low;
    uint32_t high;
};

// The bounds of `count` (at least 1) indices of `format` (16 or 32 bits) at
// `indices`, which need not be aligned.
IndexBounds indexBounds(const void* indices, D3DFORMAT format, uint64_t count);

}  // namespace d3d9
