#pragma once

#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "image/dimg_pixel.h"
#include "image/dimg_scale_line.h"

#include <cstdint>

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
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t k = 0; k < newWidth; ++k) {
            const std::uint32_t first = boxes.First(k);
            const std::uint32_t last = boxes.First(k + 1);
            const std::uint32_t head = 256 - boxes.Weight(k);
            const std::uint32_t tail = boxes.Weight(k + 1);
            const DimgChannels f = dimg_detail::ReadSourcePixel<Ks>(src, first);
            DimgChannels sum{(f.r * head) >> 8, (f.g * head) >> 8, (f.b * head) >> 8, (f.a * head) >> 8};
            for (std::uint32_t i = first + 1; i < last; ++i) {
                const DimgChannels c = dimg_detail::ReadSourcePixel<Ks>(src, i);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
                sum.a += c.a;
            }
            const DimgChannels l = dimg_detail::ReadSourcePixel<Ks>(src, last);
            sum.r += (l.r * tail) >> 8;
            sum.g += (l.g * tail) >> 8;
            sum.b += (l.b * tail) >> 8;
            sum.a += (l.a * tail) >> 8;
            dimg_detail::StoreWorkingPixel(work + std::size_t{k} * 4, boxes.Average(sum.r), boxes.Average(sum.g),
                                           boxes.Average(sum.b), boxes.Average(sum.a));
        }
        work = workImage.NextRow(work);
        src = srcImage.NextRow(src);
    }
}
