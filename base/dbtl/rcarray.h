#pragma once

#include "base/dbtl/rcptr.h"

#include <cstdint>

namespace dbtl {

// A counted array with its element count and a word whose meaning belongs to
// the user (the renderer's skinning reads it as the vertex set's blend
// weights). The items may be uncounted and designate memory inside another
// object.
template <class T>
struct rcarray {
    void Release()
    {
        items.Release();
        count = 0;
        kind = 0;
    }

    rcptr<T> items;
    std::uint32_t count = 0;
    std::uint32_t kind = 0;
};

} // namespace dbtl
