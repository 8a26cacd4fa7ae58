#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/dimg_blit.h"
#include "image/dimg_kind.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Shared by the image readers' fuzz targets: the input as a memory stream,
// and a check that a loaded image can be read whole.

inline bool OpenFuzzInput(dbtl::DData& stream, const std::uint8_t* data, std::size_t size)
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(size + 1);
    if (size > 0) {
        std::memcpy(block.Get(), data, size);
    }
    return stream.OpenMemory("fuzz", block, static_cast<std::int64_t>(size), dbtl::DData::kRead);
}

// Converts every pixel of a loaded image, so that a picture whose geometry
// disagrees with its pixel block is read out of bounds under the sanitizers.
inline void TouchEveryPixel(dbtl::DImage& image)
{
    dbtl::DImage copy;
    if (copy.Create(image.GetWidth(), image.GetHeight(), DIMG_BGRA8888)) {
        DimgBlit(copy, image, image.GetWidth(), image.GetHeight(), image.GetWidth(), image.GetHeight(), 0);
    }
}
