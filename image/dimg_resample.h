#pragma once

#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "image/dimg_scale_h.h"
#include "image/dimg_scale_line.h"
#include "image/dimg_scale_v.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// Two-dimensional resampler from source kind Ks into destination kind Kd:
// the sw x sh rectangle at `src` fills the dw x dh rectangle at `dst`, both
// given by their first pixel and already clipped to their images. Widths are
// changed first, into DIMG_RGBA8888 working rows of dw pixels, then heights,
// from the working rows into the destination. Along an axis that grows or
// keeps its length the pass interpolates linearly; along one that shrinks it
// averages boxes. Colour is filtered independently of alpha.
//
// The destination is made in bands of rows, each from a private working image
// holding only the working rows that band reads. A working row depends on its
// source row alone, so the result is the same as from one working image of
// dw x sh, without touching that much memory.
//
// Any zero size writes nothing. A working image too large to make (Create
// refuses it) also ends the call with nothing written; running out of memory
// throws std::bad_alloc, again before the destination is touched.

namespace dimg_detail {

// A band's working rows hold about this many pixels.
inline constexpr std::uint32_t kResampleBandPixels = 1u << 16;

// Which working rows each destination row reads: rows Top(k) to Bottom(k).
class ResampleRows {
public:
    ResampleRows(std::uint32_t oldHeight, std::uint32_t newHeight)
    {
        if (newHeight >= oldHeight) {
            taps_ = DimgLerpTaps(oldHeight, newHeight);
        } else {
            boxes_.emplace(oldHeight, newHeight);
        }
    }

    bool Grows() const { return !boxes_; }
    const DimgLerpTap* Taps() const { return taps_.data(); }
    const DimgBoxTable& Boxes() const { return *boxes_; }
    std::uint32_t Top(std::uint32_t k) const { return boxes_ ? boxes_->First(k) : taps_[k].left; }
    std::uint32_t Bottom(std::uint32_t k) const { return boxes_ ? boxes_->First(k + 1) : taps_[k].right; }

private:
    std::vector<DimgLerpTap> taps_;
    std::optional<DimgBoxTable> boxes_;
};

inline std::uint32_t BandEnd(std::uint32_t first, std::uint32_t band, std::uint32_t height)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(height, std::uint64_t{first} + band));
}

} // namespace dimg_detail

template <std::uint32_t Kd, std::uint32_t Ks>
void DimgResample(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t dw, std::uint32_t dh,
                  const std::uint8_t* src, const dbtl::DImage& srcImage, std::uint32_t sw, std::uint32_t sh)
{
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) {
        return;
    }
    const dimg_detail::ResampleRows rows(sh, dh);
    const std::uint32_t band = std::max(1u, dimg_detail::kResampleBandPixels / dw);
    std::uint32_t span = 0;
    for (std::uint32_t k = 0; k < dh; k = dimg_detail::BandEnd(k, band, dh)) {
        const std::uint32_t end = dimg_detail::BandEnd(k, band, dh);
        span = std::max(span, rows.Bottom(end - 1) - rows.Top(k) + 1);
    }
    dbtl::DImage work;
    if (!work.Create(dw, span, 0, DIMG_RGBA8888)) {
        return;
    }
    const bool narrows = dw < sw;
    std::optional<DimgBoxTable> columns;
    if (narrows) {
        columns.emplace(sw, dw);
    }
    std::vector<std::uint8_t> unpacked(narrows ? dimg_detail::ShrinkScratchBytesH<Ks>(sw) : 0);
    std::optional<dimg_detail::ShrinkScratchV<Kd>> scratch;
    if (!rows.Grows()) {
        scratch.emplace(dw);
    }
    std::uint8_t* workTop = work.LockTop();
    for (std::uint32_t k = 0; k < dh;) {
        const std::uint32_t end = dimg_detail::BandEnd(k, band, dh);
        const std::uint32_t top = rows.Top(k);
        const std::uint32_t count = rows.Bottom(end - 1) - top + 1;
        const std::uint8_t* srcRow = srcImage.OffsetRows(src, static_cast<std::int32_t>(top));
        if (narrows) {
            dimg_detail::ShrinkRowsH<Ks>(workTop, work, dw, srcRow, srcImage, sw, count, *columns, unpacked.data());
        } else {
            DimgEnlargeH<Ks>(workTop, work, dw, srcRow, srcImage, sw, count);
        }
        if (rows.Grows()) {
            dst = dimg_detail::EnlargeRowsV<Kd>(dst, dstImage, rows.Taps() + k, end - k, workTop, work, top, dw);
        } else {
            dst = dimg_detail::ShrinkRowsV<Kd>(dst, dstImage, rows.Boxes(), k, end, workTop, work, top, dw, *scratch);
        }
        k = end;
    }
}
