#include "platform/d3d/index_bounds.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// Draws check every index they read, each time: the loop runs over a copy of
// a block at a time, so that the compiler keeps the bounds in vector
// registers.
template <class Index>
IndexBounds boundsOf(const uint8_t* bytes, uint64_t count)
{
    constexpr uint64_t kBlock = 64;
    Index low = ~Index{0};
    Index high = 0;
    Index block[kBlock];
    for (uint64_t done = 0; done < count;) {
        const uint64_t n = std::min(kBlock, count - done);
        std::memcpy(block, bytes + done * sizeof(Index), n * sizeof(Index));
        for (uint64_t i = n; i < kBlock; ++i) block[i] = block[0];
        for (uint64_t i = 0; i < kBlock; ++i) {
            low = std::min(low, block[i]);
            high = std::max(high, block[i]);
        }
        done += n;
    }
    return IndexBounds{low, high};
}

}  // namespace

IndexBounds indexBounds(const void* indices, D3DFORMAT format, uint64_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(indices);
    return format == D3DFMT_INDEX16 ? boundsOf<uint16_t>(bytes, count) : boundsOf<uint32_t>(bytes, count);
}

}  // namespace d3d9
