#pragma once

#include "base/dbtl/rcptr.h"

#include <cstdint>

namespace dbtl {

// An element count and a counted array of plain elements.
template <class T>
struct DArray {
    DArray() = default;
    DArray(const DArray&) = default;
    DArray& operator=(const DArray&) = default;
    ~DArray()
    {
        count = 0;
        items.Release();
    }

    std::uint32_t count = 0;
    rcptr<T> items;
};

} // namespace dbtl
