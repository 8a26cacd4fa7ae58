#pragma once

#include "image/dbtl/dimage.h"

#include <cstdint>
#include <vector>

// The bytes of one pixel as the image stores it.
inline std::vector<std::uint8_t> PixelAt(const dbtl::DImage& image, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* p = image.GetPixelPtr(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    return {p, p + image.GetPixelBytes()};
}

using Bytes = std::vector<std::uint8_t>;
