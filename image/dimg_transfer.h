#pragma once

#include "image/dbtl/dimage.h"
#include "image/dimg_address.h"
#include "image/dimg_clip.h"
#include "image/dimg_convert.h"

#include <cstdint>

// Straight driver: copies the w x h rectangle at (sx, sy) of the source to
// (dx, dy) of the destination, both clipped to their images first. The row-0
// pointers are what LockTop returned; rows are addressed only through the
// images' own row operations, so bottom-up images come out the right way up.
template <DimgOp Op, std::uint32_t Kd, std::uint32_t Ks>
void DimgTransferRect(dbtl::DImage& dst, std::uint8_t* dstTop, std::int32_t dx, std::int32_t dy,
                      const dbtl::DImage& src, const std::uint8_t* srcTop, std::int32_t sx, std::int32_t sy,
                      std::uint32_t w, std::uint32_t h, std::uint32_t alpha)
{
    using Converter = DimgConverter<Op, Kd, Ks>;
    const std::uint32_t srcHeight = src.GetHeight();
    const std::uint32_t srcWidth = src.GetWidth();
    const std::uint32_t dstHeight = dst.GetHeight();
    const std::uint32_t dstWidth = dst.GetWidth();
    DimgClipRect(dx, dy, sx, sy, w, h, dstWidth, dstHeight, srcWidth, srcHeight);
    std::uint8_t* d = DimgAdvance(dst.OffsetRows(dstTop, dy), std::int64_t{dx} * Converter::kDstBytes);
    const std::uint8_t* s =
        DimgAdvance(src.OffsetRows(srcTop, sy), std::int64_t{sx} * Converter::kSrcBytes);
    Converter::Block(h, d, dst, s, src, w, alpha);
}

// Stretched driver: fills the dw x dh rectangle at dstStart from the sw x sh
// rectangle at srcStart (both already clipped) by nearest-neighbour selection,
// rows and columns by the same rule (DimgNearestStep).
template <DimgOp Op, std::uint32_t Kd, std::uint32_t Ks>
void DimgTransferStretch(std::uint8_t* dstStart, const dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh,
                         const std::uint8_t* srcStart, const dbtl::DImage& src, std::uint32_t sw, std::uint32_t sh,
                         std::uint32_t alpha)
{
    using Converter = DimgConverter<Op, Kd, Ks>;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) {
        return;
    }
    DimgNearestStep row(dh, sh);
    for (std::uint32_t i = 0; i < dh; ++i, row.Next()) {
        std::uint8_t* dstRow = dst.OffsetRows(dstStart, static_cast<std::int32_t>(i));
        const std::uint8_t* srcRow = src.OffsetRows(srcStart, static_cast<std::int32_t>(row.Index()));
        if constexpr (!Converter::kWritesNothing) {
            Converter::StretchRow(dstRow, srcRow, dw, sw, alpha);
        }
    }
}
