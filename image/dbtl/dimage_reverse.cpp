/*
 * Mirrors DImage's row arithmetic for bottom-up memory: each step down the picture subtracts the
 * pitch. LockBuffer is inherited unchanged, so it still gives the lowest address of the block.
 */
#include "image/dbtl/dimage_reverse.h"

namespace dbtl {

std::uint8_t* DImageReverse::OffsetPixel(std::uint8_t* row, std::int32_t x, std::int32_t y) const
{
    return DimgAdvance(row, std::int64_t{x} * GetPixelBytes() - std::int64_t{y} * SignedPitch());
}

std::uint8_t* DImageReverse::GetPixelPtr(std::int32_t x, std::int32_t y)
{
    // Picture row y sits at memory row height - 1 - y; with a height of 4, row 0 is memory row 3.
    const std::int64_t memoryRow = std::int64_t{GetHeight()} - 1 - y;
    return DimgAdvance(LockBuffer(), std::int64_t{x} * GetPixelBytes() + memoryRow * SignedPitch());
}

std::uint8_t* DImageReverse::OffsetRows(std::uint8_t* row, std::int32_t rows) const
{
    return DimgAdvance(row, -std::int64_t{rows} * SignedPitch());
}

std::uint8_t* DImageReverse::NextRow(std::uint8_t* row) const { return DimgAdvance(row, -SignedPitch()); }

std::uint8_t* DImageReverse::LockTop()
{
    return DimgAdvance(LockBuffer(), (std::int64_t{GetHeight()} - 1) * SignedPitch());
}

} // namespace dbtl
