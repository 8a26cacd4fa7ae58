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

// Counts the Create calls a reader makes, to show that a lying header is
// refused before anything is allocated.
class CreateCountingImage : public dbtl::DImage {
public:
    using dbtl::DImage::Create;
    bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t pitch, std::uint32_t kind) override
    {
        ++creates;
        return dbtl::DImage::Create(width, height, pitch, kind);
    }
    int creates = 0;
};
