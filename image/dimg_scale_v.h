#pragma once

#include "image/dbtl/dimage.h"
#include "image/dimg_box_filter.h"
#include "image/dimg_kind.h"
#include "image/dimg_pixel.h"
#include "image/dimg_scale_line.h"

#include <cstdint>
#include <vector>

// Vertical scalers, one per destination kind Kd: each of `width` columns of
// oldHeight working DIMG_RGBA8888 pixels becomes a destination column of
// newHeight pixels of kind Kd. Working rows are found with the working
// image's OffsetPixel and NextRow, destination rows follow each other by the
// destination image's NextRow. Every column is filtered on its own; the
// routines run across whole rows so that memory is read in order. The caller
// vouches that the rows and widths lie inside both images.

namespace dimg_detail {

// Packs one row of filtered channels; kinds without alpha ignore `a`.
template <std::uint32_t Kd> void StoreDestinationPixel(std::uint8_t* row, std::uint32_t x, const DimgChannels& c)
{
    DimgPixel<Kd>::Write(row + std::size_t{x} * DimgPixel<Kd>::kBytes, c);
}

// Output rows for `count` taps, starting at destination row `dst`. Working
// row r of the line lies `r - workBase` rows below `work`. Returns the
// destination row after the last one written.
template <std::uint32_t Kd>
std::uint8_t* EnlargeRowsV(std::uint8_t* dst, const dbtl::DImage& dstImage, const DimgLerpTap* taps,
                           std::uint32_t count, const std::uint8_t* work, const dbtl::DImage& workImage,
                           std::uint32_t workBase, std::uint32_t width)
{
    for (std::uint32_t k = 0; k < count; ++k) {
        const DimgLerpTap& tap = taps[k];
        const std::uint8_t* upper = workImage.OffsetPixel(work, 0, static_cast<std::int32_t>(tap.left - workBase));
        const std::uint8_t* lower = workImage.OffsetPixel(work, 0, static_cast<std::int32_t>(tap.right - workBase));
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* a = upper + std::size_t{x} * 4;
            const std::uint8_t* b = lower + std::size_t{x} * 4;
            DimgChannels c{DimgLerp(a[0], b[0], tap.fraction), DimgLerp(a[1], b[1], tap.fraction),
                           DimgLerp(a[2], b[2], tap.fraction), 255};
            if constexpr (DimgHasAlpha(Kd)) {
                c.a = DimgLerp(a[3], b[3], tap.fraction);
            }
            StoreDestinationPixel<Kd>(dst, x, c);
        }
        dst = dstImage.NextRow(dst);
    }
    return dst;
}

// Room for one row of channel totals and, for kinds other than the two
// four-byte ones, one row of averages to pack from.
template <std::uint32_t Kd> struct ShrinkScratchV {
    static constexpr bool kFourBytes = Kd == DIMG_RGBA8888 || Kd == DIMG_BGRA8888;

    explicit ShrinkScratchV(std::uint32_t width)
        : totals(std::size_t{width} * 4), averages(kFourBytes ? 0 : std::size_t{width} * 4)
    {
    }

    std::vector<std::uint32_t> totals;
    std::vector<std::uint8_t> averages;
};

// Output rows first to end - 1 of a reduction, starting at destination row
// `dst`; working rows as for EnlargeRowsV. Each output row gathers its box's
// working rows into one row of channel totals. Four-byte kinds receive the
// averages directly (blue and red trade places for DIMG_BGRA8888); other
// kinds are packed from a row of averages.
template <std::uint32_t Kd>
std::uint8_t* ShrinkRowsV(std::uint8_t* dst, const dbtl::DImage& dstImage, const DimgBoxTable& boxes,
                          std::uint32_t first, std::uint32_t end, const std::uint8_t* work,
                          const dbtl::DImage& workImage, std::uint32_t workBase, std::uint32_t width,
                          ShrinkScratchV<Kd>& scratch)
{
    std::uint32_t* totals = scratch.totals.data();
    for (std::uint32_t k = first; k < end; ++k) {
        const std::uint32_t top = boxes.First(k);
        const std::uint32_t bottom = boxes.First(k + 1);
        const std::uint8_t* row = workImage.OffsetPixel(work, 0, static_cast<std::int32_t>(top - workBase));
        DimgBoxTotalsStart(totals, row, width, 256 - boxes.Weight(k));
        for (std::uint32_t y = top + 1; y < bottom; ++y) {
            row = workImage.NextRow(row);
            DimgBoxTotalsAdd(totals, row, width);
        }
        if (bottom > top) {
            row = workImage.NextRow(row);
        }
        DimgBoxTotalsAddWeighted(totals, row, width, boxes.Weight(k + 1));
        if constexpr (ShrinkScratchV<Kd>::kFourBytes) {
            DimgBoxTotalsAverage(dst, totals, width, boxes, Kd == DIMG_BGRA8888);
        } else {
            DimgBoxTotalsAverage(scratch.averages.data(), totals, width, boxes, false);
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* a = scratch.averages.data() + std::size_t{x} * 4;
                StoreDestinationPixel<Kd>(dst, x, {a[0], a[1], a[2], a[3]});
            }
        }
        dst = dstImage.NextRow(dst);
    }
    return dst;
}

} // namespace dimg_detail

// Linear interpolation, for newHeight >= oldHeight >= 1.
template <std::uint32_t Kd>
void DimgEnlargeV(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t newHeight, const std::uint8_t* work,
                  const dbtl::DImage& workImage, std::uint32_t oldHeight, std::uint32_t width)
{
    const std::vector<DimgLerpTap> taps = DimgLerpTaps(oldHeight, newHeight);
    dimg_detail::EnlargeRowsV<Kd>(dst, dstImage, taps.data(), newHeight, work, workImage, 0, width);
}

// Box average with fractional edge weights, for newHeight < oldHeight. Tables
// and scratch rows are made before the first destination pixel is written.
template <std::uint32_t Kd>
void DimgShrinkV(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t newHeight, const std::uint8_t* work,
                 const dbtl::DImage& workImage, std::uint32_t oldHeight, std::uint32_t width)
{
    if (newHeight == 0) {
        return;
    }
    const DimgBoxTable boxes(oldHeight, newHeight);
    dimg_detail::ShrinkScratchV<Kd> scratch(width);
    dimg_detail::ShrinkRowsV<Kd>(dst, dstImage, boxes, 0, newHeight, work, workImage, 0, width, scratch);
}
