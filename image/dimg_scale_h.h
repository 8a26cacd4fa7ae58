#pragma once

#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "image/dimg_pixel.h"
#include "image/dimg_box_filter.h"
#include "image/dimg_scale_line.h"

#include <cstdint>
#include <vector>

// Horizontal scalers, one per source kind Ks: each of `rows` source rows of
// oldWidth pixels becomes one working row of newWidth DIMG_RGBA8888 pixels.
// Both row addresses move on with their own image's NextRow, so a bottom-up
// source is read in picture order. The caller vouches that the rows and
// widths lie inside both images.

namespace dimg_detail {

inline void StoreWorkingPixel(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
    p[3] = static_cast<std::uint8_t>(a);
}

template <std::uint32_t Ks> DimgChannels ReadSourcePixel(const std::uint8_t* row, std::uint32_t x)
{
    return DimgPixel<Ks>::Read(row + std::size_t{x} * DimgPixel<Ks>::kBytes);
}

} // namespace dimg_detail

// Linear interpolation, for newWidth >= oldWidth >= 1.
template <std::uint32_t Ks>
void DimgEnlargeH(std::uint8_t* work, const dbtl::DImage& workImage, std::uint32_t newWidth, const std::uint8_t* src,
                  const dbtl::DImage& srcImage, std::uint32_t oldWidth, std::uint32_t rows)
{
    for (std::uint32_t y = 0; y < rows; ++y) {
        DimgLerpWalk walk(oldWidth, newWidth);
        for (std::uint32_t k = 0; k < newWidth; ++k) {
            const DimgLerpTap tap = walk.Next();
            const DimgChannels a = dimg_detail::ReadSourcePixel<Ks>(src, tap.left);
            const DimgChannels b = dimg_detail::ReadSourcePixel<Ks>(src, tap.right);
            // Without alpha in the source both ends are 255, and so is the result.
            const std::uint32_t alpha = DimgHasAlpha(Ks) ? DimgLerp(a.a, b.a, tap.fraction) : 255;
            dimg_detail::StoreWorkingPixel(work + std::size_t{k} * 4, DimgLerp(a.r, b.r, tap.fraction),
                                           DimgLerp(a.g, b.g, tap.fraction), DimgLerp(a.b, b.b, tap.fraction), alpha);
        }
        work = workImage.NextRow(work);
        src = srcImage.NextRow(src);
    }
}

namespace dimg_detail {

// Reduces `rows` rows with a prepared table. `unpacked` holds one row of
// oldWidth working pixels for kinds other than the two four-byte ones, which
// are filtered in place (blue and red trade places on the way out of
// DIMG_BGRA8888).
template <std::uint32_t Ks>
void ShrinkRowsH(std::uint8_t* work, const dbtl::DImage& workImage, std::uint32_t newWidth, const std::uint8_t* src,
                 const dbtl::DImage& srcImage, std::uint32_t oldWidth, std::uint32_t rows, const DimgBoxTable& boxes,
                 std::uint8_t* unpacked)
{
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t* pixels = src;
        if constexpr (Ks != DIMG_RGBA8888 && Ks != DIMG_BGRA8888) {
            for (std::uint32_t x = 0; x < oldWidth; ++x) {
                const DimgChannels c = ReadSourcePixel<Ks>(src, x);
                StoreWorkingPixel(unpacked + std::size_t{x} * 4, c.r, c.g, c.b, c.a);
            }
            pixels = unpacked;
        }
        DimgBoxFilterRow(work, pixels, boxes, newWidth, Ks == DIMG_BGRA8888);
        work = workImage.NextRow(work);
        src = srcImage.NextRow(src);
    }
}

// The unpacking room ShrinkRowsH needs for rows of oldWidth pixels.
template <std::uint32_t Ks> std::size_t ShrinkScratchBytesH(std::uint32_t oldWidth)
{
    return Ks == DIMG_RGBA8888 || Ks == DIMG_BGRA8888 ? 0 : std::size_t{oldWidth} * 4;
}

} // namespace dimg_detail

// Box average with fractional edge weights, for newWidth < oldWidth. The
// alpha of a source kind without alpha enters as 255 and is averaged like the
// colour, so it can come out as 254.
template <std::uint32_t Ks>
void DimgShrinkH(std::uint8_t* work, const dbtl::DImage& workImage, std::uint32_t newWidth, const std::uint8_t* src,
                 const dbtl::DImage& srcImage, std::uint32_t oldWidth, std::uint32_t rows)
{
    if (newWidth == 0) {
        return;
    }
    const DimgBoxTable boxes(oldWidth, newWidth);
    std::vector<std::uint8_t> unpacked(dimg_detail::ShrinkScratchBytesH<Ks>(oldWidth));
    dimg_detail::ShrinkRowsH<Ks>(work, workImage, newWidth, src, srcImage, oldWidth, rows, boxes, unpacked.data());
}
