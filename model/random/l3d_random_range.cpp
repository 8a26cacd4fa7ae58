#include "model/random/l3d_random_range.h"

#include <algorithm>

std::int32_t l3dRandomRange(std::int32_t a, std::int32_t b, dbtl::DRandom& generator)
{
    const std::uint64_t word = generator.Next();
    const std::int64_t lo = std::min(a, b);
    const std::int64_t hi = std::max(a, b);
    // The span reaches 2^32 for the widest bounds: the product fits in 64
    // bits and the result stays within [lo, hi].
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo + 1);
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>((span * word) >> 32));
}
