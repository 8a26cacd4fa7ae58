#pragma once

#include "base/dbtl/rcptr.h"

#include <cstddef>

// A counted reference to element i of a counted array: it shares the array's
// count block, so the whole array lives while any element is referenced.
template <class T>
dbtl::rcptr<T> l3dElementAt(const dbtl::rcptr<T>& array, std::size_t i)
{
    return array.CopyOffset(static_cast<std::ptrdiff_t>(i * sizeof(T)));
}
