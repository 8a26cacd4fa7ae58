#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/d3d/index_bounds.h"

namespace {

// Runs of every length around the block the loop works in, each with its
// smallest and largest index at the front, in the middle and at the very end,
// read from an odd address.
TEST(IndexBoundsTest, FindsTheExtremesWhereverTheyLie)
{
    for (const D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
        const size_t size = format == D3DFMT_INDEX16 ? 2 : 4;
        const uint32_t high = format == D3DFMT_INDEX16 ? 0xFFFF : 0xFFFFFFFF;
        for (const uint64_t count : {1u, 2u, 63u, 64u, 65u, 128u, 130u, 200u}) {
            for (const uint64_t where : {uint64_t{0}, count / 2, count - 1}) {
                std::vector<uint32_t> values(count, 1000);
                values[where] = high;
                values[(where + 1) % count] = 3;
                if (count == 1) values[0] = 3;
                std::vector<uint8_t> bytes(count * size + 1);
                for (uint64_t i = 0; i < count; ++i) {
                    const uint16_t small = static_cast<uint16_t>(values[i]);
                    std::memcpy(&bytes[1 + i * size], size == 2 ? static_cast<const void*>(&small) : &values[i], size);
                }
                const d3d9::IndexBounds bounds = d3d9::indexBounds(bytes.data() + 1, format, count);
                EXPECT_EQ(bounds.low, 3u) << count << " at " << where;
                EXPECT_EQ(bounds.high, count == 1 ? 3u : high) << count << " at " << where;
            }
        }
    }
}

}  // namespace
