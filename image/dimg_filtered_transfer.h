#pragma once

#include "image/dimg_address.h"
#include "image/dbtl/dimage.h"
#include "image/dimg_clip.h"
#include "image/dimg_kind.h"
#include "image/dimg_transfer.h"

#include <array>
#include <cstdint>
#include <utility>

// The frame shared by the filtered stretch transfer and the mipmap transfer:
// both map the top-left sw x sh source block onto the top-left dw x dh
// destination block, cut both to their images keeping the scale, convert
// pixel by pixel when the cut sizes agree and otherwise filter.

// A scaler between two clipped rectangles, each given by its first pixel:
// (destination, destination image, dw, dh, source, source image, sw, sh).
using DimgRectScaler = void (*)(std::uint8_t*, const dbtl::DImage&, std::uint32_t, std::uint32_t,
                                const std::uint8_t*, const dbtl::DImage&, std::uint32_t, std::uint32_t);

// One pair routine: (destination image, its row 0, dw, dh, source image, its
// row 0, sw, sh), the row-0 addresses being what LockTop returned.
using DimgFilteredPairRoutine = void (*)(dbtl::DImage&, std::uint8_t*, std::uint32_t, std::uint32_t,
                                         const dbtl::DImage&, const std::uint8_t*, std::uint32_t, std::uint32_t);

template <std::uint32_t Kd, std::uint32_t Ks, DimgRectScaler Scale>
void DimgFilteredPair(dbtl::DImage& dst, std::uint8_t* dstTop, std::uint32_t dw, std::uint32_t dh,
                      const dbtl::DImage& src, const std::uint8_t* srcTop, std::uint32_t sw, std::uint32_t sh)
{
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t sx = 0;
    std::int32_t sy = 0;
    DimgClipRectScaled(dx, dy, dw, dh, dst.GetWidth(), dst.GetHeight(), sx, sy, sw, sh, src.GetWidth(),
                       src.GetHeight());
    if (dw == sw && dh == sh) {
        DimgTransferRect<DimgOp::Blit, Kd, Ks>(dst, dstTop, dx, dy, src, srcTop, sx, sy, dw, dh, 0);
        return;
    }
    std::uint8_t* dstStart =
        DimgAdvance(dst.OffsetRows(dstTop, dy), std::int64_t{dx} * DimgBytesPerPixel(Kd));
    const std::uint8_t* srcStart =
        DimgAdvance(src.OffsetRows(srcTop, sy), std::int64_t{sx} * DimgBytesPerPixel(Ks));
    Scale(dstStart, dst, dw, dh, srcStart, src, sw, sh);
}

using DimgFilteredPairTable = std::array<DimgFilteredPairRoutine, kDimgKindCount * kDimgKindCount>;

// The 64 pair routines indexed by destination kind * 8 + source kind; Pair<Kd,
// Ks> names the routine of one cell.
template <template <std::uint32_t, std::uint32_t> class Pair, std::size_t... Cell>
constexpr DimgFilteredPairTable DimgMakeFilteredPairTable(std::index_sequence<Cell...>)
{
    return {&Pair<static_cast<std::uint32_t>(Cell / kDimgKindCount),
                  static_cast<std::uint32_t>(Cell % kDimgKindCount)>::Run...};
}

// Checks both kinds (destination first) before anything is locked, locks the
// destination then the source, runs the pair's routine and unlocks the source
// then the destination. A kind outside 0 to 7 on either side does nothing.
void DimgRunFilteredTransfer(const DimgFilteredPairTable& pairs, dbtl::DImage& dst, std::uint32_t dw,
                             std::uint32_t dh, dbtl::DImage& src, std::uint32_t sw, std::uint32_t sh);
