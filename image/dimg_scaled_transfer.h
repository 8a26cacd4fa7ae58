#pragma once

#include "image/dimg_address.h"
#include "image/dbtl/dimage.h"
#include "image/dimg_clip.h"
#include "image/dimg_kind.h"
#include "image/dimg_transfer.h"

#include <array>
#include <cstdint>
#include <utility>

// The frame shared by every transfer between two sized blocks (the four
// blits, the filtered stretch transfer and the mipmap transfer): each maps the
// top-left sw x sh source block onto the top-left dw x dh destination block,
// cuts both to their images keeping the scale, converts pixel by pixel when
// the cut sizes agree and otherwise hands the cut blocks to its own scaler.

// A scaler between two cut blocks, each given by its first pixel:
// (destination, destination image, dw, dh, source, source image, sw, sh, alpha).
using DimgBlockScaler = void (*)(std::uint8_t*, const dbtl::DImage&, std::uint32_t, std::uint32_t,
                                 const std::uint8_t*, const dbtl::DImage&, std::uint32_t, std::uint32_t,
                                 std::uint32_t);

// A filter is a scaler that takes no alpha value.
using DimgBlockFilter = void (*)(std::uint8_t*, const dbtl::DImage&, std::uint32_t, std::uint32_t,
                                 const std::uint8_t*, const dbtl::DImage&, std::uint32_t, std::uint32_t);

template <DimgBlockFilter Filter>
void DimgFilterBlocks(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t dw, std::uint32_t dh,
                      const std::uint8_t* src, const dbtl::DImage& srcImage, std::uint32_t sw, std::uint32_t sh,
                      std::uint32_t)
{
    Filter(dst, dstImage, dw, dh, src, srcImage, sw, sh);
}

// One pair routine: (destination image, its row 0, dw, dh, source image, its
// row 0, sw, sh, alpha), the row-0 addresses being what LockTop returned.
using DimgPairRoutine = void (*)(dbtl::DImage&, std::uint8_t*, std::uint32_t, std::uint32_t, const dbtl::DImage&,
                                 const std::uint8_t*, std::uint32_t, std::uint32_t, std::uint32_t);

// The pair routine of operation Op from kind Ks into kind Kd: cuts both
// blocks, then the straight driver when the cut sizes agree, else Scale.
template <DimgOp Op, std::uint32_t Kd, std::uint32_t Ks, DimgBlockScaler Scale>
void DimgScaledPair(dbtl::DImage& dst, std::uint8_t* dstTop, std::uint32_t dw, std::uint32_t dh,
                    const dbtl::DImage& src, const std::uint8_t* srcTop, std::uint32_t sw, std::uint32_t sh,
                    std::uint32_t alpha)
{
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t sx = 0;
    std::int32_t sy = 0;
    DimgClipRectScaled(dx, dy, dw, dh, dst.GetWidth(), dst.GetHeight(), sx, sy, sw, sh, src.GetWidth(),
                       src.GetHeight());
    if (dw == sw && dh == sh) {
        DimgTransferRect<Op, Kd, Ks>(dst, dstTop, dx, dy, src, srcTop, sx, sy, dw, dh, alpha);
        return;
    }
    std::uint8_t* dstStart =
        DimgAdvance(dst.OffsetRows(dstTop, dy), std::int64_t{dx} * DimgBytesPerPixel(Kd));
    const std::uint8_t* srcStart =
        DimgAdvance(src.OffsetRows(srcTop, sy), std::int64_t{sx} * DimgBytesPerPixel(Ks));
    Scale(dstStart, dst, dw, dh, srcStart, src, sw, sh, alpha);
}

using DimgPairTable = std::array<DimgPairRoutine, kDimgKindCount * kDimgKindCount>;

namespace dimg_detail {

template <template <std::uint32_t, std::uint32_t> class Pair, std::size_t... Cell>
constexpr DimgPairTable MakePairTable(std::index_sequence<Cell...>)
{
    return {Pair<static_cast<std::uint32_t>(Cell / kDimgKindCount),
                 static_cast<std::uint32_t>(Cell % kDimgKindCount)>::kRoutine...};
}

} // namespace dimg_detail

// The 64 pair routines indexed by destination kind * 8 + source kind;
// Pair<Kd, Ks>::kRoutine is the routine of one cell.
template <template <std::uint32_t, std::uint32_t> class Pair> constexpr DimgPairTable DimgMakePairTable()
{
    return dimg_detail::MakePairTable<Pair>(std::make_index_sequence<kDimgKindCount * kDimgKindCount>{});
}

// Checks both kinds (destination first) before anything is locked, locks the
// destination then the source, runs the pair's routine and unlocks the source
// then the destination. A kind outside 0 to 7 on either side does nothing.
void DimgRunPairTransfer(const DimgPairTable& pairs, dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh,
                         dbtl::DImage& src, std::uint32_t sw, std::uint32_t sh, std::uint32_t alpha);
