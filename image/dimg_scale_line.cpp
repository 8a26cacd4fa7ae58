#include "image/dimg_scale_line.h"

#include <limits>

DimgBoxTable::DimgBoxTable(std::uint32_t oldLength, std::uint32_t newLength)
{
    const float step = DimgScaleStep(oldLength, newLength);
    first_.Alloc(std::size_t{newLength} + 1);
    weight_.Alloc(std::size_t{newLength} + 1);
    const std::uint32_t last = oldLength - 1;
    float position = 0.0f;
    for (std::uint32_t k = 0; k < newLength; ++k) {
        const auto whole = static_cast<std::uint32_t>(position);
        const float fraction = position - static_cast<float>(whole);
        // Drift can carry the last boxes past the end (10426 samples reduced
        // to 9779 reach 10426.38): such a box starts on the last sample.
        first_[k] = whole < last ? whole : last;
        weight_[k] = static_cast<std::uint32_t>(fraction * 256.0f);
        position += step;
    }
    first_[newLength] = last;
    weight_[newLength] = 256;
    // 256 x step is exact in single precision; a reduction's step exceeds 1.
    divisor_ = static_cast<std::uint32_t>(256.0f * step);
    reciprocal_ = std::numeric_limits<std::uint64_t>::max() / divisor_ + 1;
}
