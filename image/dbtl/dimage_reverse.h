#pragma once

#include "image/dbtl/dimage.h"

namespace dbtl {

// An image whose rows lie bottom-up in memory, as BMP files store them: row 0,
// the top of the picture, is the last row of the block.
class DImageReverse : public DImage {
public:
    using DImage::GetPixelPtr;
    using DImage::LockTop;
    using DImage::NextRow;
    using DImage::OffsetPixel;
    using DImage::OffsetRows;

    std::uint8_t* OffsetPixel(std::uint8_t* row, std::int32_t x, std::int32_t y) const override;
    std::uint8_t* GetPixelPtr(std::int32_t x, std::int32_t y) override;
    std::uint8_t* OffsetRows(std::uint8_t* row, std::int32_t rows) const override;
    std::uint8_t* NextRow(std::uint8_t* row) const override;
    std::uint8_t* LockTop() override;
};

} // namespace dbtl
