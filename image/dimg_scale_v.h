#pragma once

#include "image/dbtl/dimage.h"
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

} // namespace dimg_detail

// Linear interpolation, for newHeight >= oldHeight >= 1.
template <std::uint32_t Kd>
void DimgEnlargeV(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t newHeight, const std::uint8_t* work,
                  const dbtl::DImage& workImage, std::uint32_t oldHeight, std::uint32_t width)
{
    DimgLerpWalk walk(oldHeight, newHeight);
    for (std::uint32_t k = 0; k < newHeight; ++k) {
        const DimgLerpTap tap = walk.Next();
        const std::uint8_t* upper = workImage.OffsetPixel(work, 0, static_cast<std::int32_t>(tap.left));
        const std::uint8_t* lower = workImage.OffsetPixel(work, 0, static_cast<std::int32_t>(tap.right));
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* a = upper + std::size_t{x} * 4;
            const std::uint8_t* b = lower + std::size_t{x} * 4;
            DimgChannels c{DimgLerp(a[0], b[0], tap.fraction), DimgLerp(a[1], b[1], tap.fraction),
                           DimgLerp(a[2], b[2], tap.fraction), 255};
            if constexpr (DimgHasAlpha(Kd)) {
                c.a = DimgLerp(a[3], b[3], tap.fraction);
            }
            dimg_detail::StoreDestinationPixel<Kd>(dst, x, c);
        }
        dst = dstImage.NextRow(dst);
    }
}

// Box average with fractional edge weights, for newHeight < oldHeight. Each
// output row gathers its box's working rows into one row of channel totals.
template <std::uint32_t Kd>
void DimgShrinkV(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t newHeight, const std::uint8_t* work,
                 const dbtl::DImage& workImage, std::uint32_t oldHeight, std::uint32_t width)
{
    if (newHeight == 0) {
        return;
    }
    const DimgBoxTable boxes(oldHeight, newHeight);
    const std::size_t channels = std::size_t{width} * 4;
    std::vector<std::uint32_t> totals(channels);
    for (std::uint32_t k = 0; k < newHeight; ++k) {
        const std::uint32_t first = boxes.First(k);
        const std::uint32_t last = boxes.First(k + 1);
        const std::uint32_t head = 256 - boxes.Weight(k);
        const std::uint32_t tail = boxes.Weight(k + 1);
        const std::uint8_t* row = workImage.OffsetPixel(work, 0, static_cast<std::int32_t>(first));
        for (std::size_t i = 0; i < channels; ++i) {
            totals[i] = (row[i] * head) >> 8;
        }
        for (std::uint32_t y = first + 1; y < last; ++y) {
            row = workImage.NextRow(row);
            for (std::size_t i = 0; i < channels; ++i) {
                totals[i] += row[i];
            }
        }
        if (last > first) {
            row = workImage.NextRow(row);
        }
        for (std::size_t i = 0; i < channels; ++i) {
            totals[i] += (row[i] * tail) >> 8;
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t* t = totals.data() + std::size_t{x} * 4;
            DimgChannels c{boxes.Average(t[0]), boxes.Average(t[1]), boxes.Average(t[2]), 255};
            if constexpr (DimgHasAlpha(Kd)) {
                c.a = boxes.Average(t[3]);
            }
            dimg_detail::StoreDestinationPixel<Kd>(dst, x, c);
        }
        dst = dstImage.NextRow(dst);
    }
}
