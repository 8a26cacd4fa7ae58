#pragma once

#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "image/dimg_pixel.h"
#include "image/dimg_resample.h"

#include <array>
#include <cstdint>

// Mipmap reducers, one per destination kind Kd and source kind Ks. Exact
// halvings (a size / 2 rounds down) average pairs or 2 x 2 blocks with every
// pixel's colour weighted by its alpha; every other size relation goes to the
// resampler of the same pair. Rows are reached only through each image's
// NextRow; an odd last source row or column is never read.

namespace dimg_detail {

// The largest alpha total of a 2 x 2 block.
inline constexpr std::uint32_t kMaxAlphaTotal = 4 * 255;

// ceil(2^32 / w) for every alpha total w, and 0 for w = 0. For a weighted
// colour total n (at most 4 x 255 x 255, below 2^18), (n x entry) >> 32 is
// exactly floor(n / w): the entry is (2^32 + e) / w with e < w, which adds
// n e / (w 2^32) < 1 / w to the true quotient, too little to reach the next
// integer. A zero total gives 0 without a division.
constexpr std::array<std::uint64_t, kMaxAlphaTotal + 1> MakeAlphaReciprocals()
{
    std::array<std::uint64_t, kMaxAlphaTotal + 1> table{};
    for (std::uint64_t w = 1; w <= kMaxAlphaTotal; ++w) {
        table[w] = ((std::uint64_t{1} << 32) + w - 1) / w;
    }
    return table;
}

inline constexpr std::array<std::uint64_t, kMaxAlphaTotal + 1> kAlphaReciprocals = MakeAlphaReciprocals();

// Alpha-weighted totals of a group of unpacked pixels.
struct WeightedTotal {
    std::uint32_t weight = 0;
    std::uint32_t r = 0;
    std::uint32_t g = 0;
    std::uint32_t b = 0;

    void Add(const DimgChannels& p)
    {
        weight += p.a;
        r += p.r * p.a;
        g += p.g * p.a;
        b += p.b * p.a;
    }

    // Colour = total(c x a) / total(a) rounded down, alpha = total(a) / count
    // rounded down; all zero when every alpha is 0.
    template <std::uint32_t Count> DimgChannels Average() const
    {
        const std::uint64_t reciprocal = kAlphaReciprocals[weight];
        return {static_cast<std::uint32_t>((r * reciprocal) >> 32), static_cast<std::uint32_t>((g * reciprocal) >> 32),
                static_cast<std::uint32_t>((b * reciprocal) >> 32), weight / Count};
    }
};

template <std::uint32_t Kind> const std::uint8_t* PixelAt(const std::uint8_t* row, std::uint32_t x)
{
    return row + std::size_t{x} * DimgPixel<Kind>::kBytes;
}

template <std::uint32_t Kind> std::uint8_t* PixelAt(std::uint8_t* row, std::uint32_t x)
{
    return row + std::size_t{x} * DimgPixel<Kind>::kBytes;
}

// Source and destination one pixel wide: rows 2i and 2i + 1 make row i.
template <std::uint32_t Kd, std::uint32_t Ks>
void ReduceColumn(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t dh, const std::uint8_t* src,
                  const dbtl::DImage& srcImage)
{
    for (std::uint32_t y = 0; y < dh; ++y) {
        const std::uint8_t* second = srcImage.NextRow(src);
        WeightedTotal total;
        total.Add(DimgPixel<Ks>::Read(src));
        total.Add(DimgPixel<Ks>::Read(second));
        DimgPixel<Kd>::Write(dst, total.Average<2>());
        src = srcImage.NextRow(second);
        dst = dstImage.NextRow(dst);
    }
}

// Source and destination one pixel high: pixels 2x and 2x + 1 make pixel x.
template <std::uint32_t Kd, std::uint32_t Ks>
void ReduceRow(std::uint8_t* dst, std::uint32_t dw, const std::uint8_t* src)
{
    for (std::uint32_t x = 0; x < dw; ++x) {
        WeightedTotal total;
        total.Add(DimgPixel<Ks>::Read(PixelAt<Ks>(src, 2 * x)));
        total.Add(DimgPixel<Ks>::Read(PixelAt<Ks>(src, 2 * x + 1)));
        DimgPixel<Kd>::Write(PixelAt<Kd>(dst, x), total.Average<2>());
    }
}

// Both sizes halved: each 2 x 2 block makes one pixel.
template <std::uint32_t Kd, std::uint32_t Ks>
void ReduceBlocks(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t dw, std::uint32_t dh,
                  const std::uint8_t* src, const dbtl::DImage& srcImage)
{
    for (std::uint32_t y = 0; y < dh; ++y) {
        const std::uint8_t* upper = src;
        const std::uint8_t* lower = srcImage.NextRow(upper);
        for (std::uint32_t x = 0; x < dw; ++x) {
            WeightedTotal total;
            total.Add(DimgPixel<Ks>::Read(PixelAt<Ks>(upper, 2 * x)));
            total.Add(DimgPixel<Ks>::Read(PixelAt<Ks>(upper, 2 * x + 1)));
            total.Add(DimgPixel<Ks>::Read(PixelAt<Ks>(lower, 2 * x)));
            total.Add(DimgPixel<Ks>::Read(PixelAt<Ks>(lower, 2 * x + 1)));
            DimgPixel<Kd>::Write(PixelAt<Kd>(dst, x), total.Average<4>());
        }
        src = srcImage.NextRow(lower);
        dst = dstImage.NextRow(dst);
    }
}

} // namespace dimg_detail

// One mipmap level of dw x dh at `dst` from the sw x sh rectangle at `src`,
// both given by their first pixel and already clipped. The path is chosen by
// the sizes alone, in this order: both widths 1 (pairs down the column when
// dh = sh / 2), both heights 1 (pairs along the row when dw = sw / 2), both
// sizes halved (2 x 2 blocks); anything else is resampled. A zero size on a
// halving path writes nothing.
template <std::uint32_t Kd, std::uint32_t Ks>
void DimgMipmapReduce(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t dw, std::uint32_t dh,
                      const std::uint8_t* src, const dbtl::DImage& srcImage, std::uint32_t sw, std::uint32_t sh)
{
    if (dw == 1 && sw == 1) {
        if (dh == sh / 2) {
            dimg_detail::ReduceColumn<Kd, Ks>(dst, dstImage, dh, src, srcImage);
        } else {
            DimgResample<Kd, Ks>(dst, dstImage, dw, dh, src, srcImage, sw, sh);
        }
    } else if (dh == 1 && sh == 1) {
        if (dw == sw / 2) {
            dimg_detail::ReduceRow<Kd, Ks>(dst, dw, src);
        } else {
            DimgResample<Kd, Ks>(dst, dstImage, dw, dh, src, srcImage, sw, sh);
        }
    } else if (dh == sh / 2 && dw == sw / 2) {
        dimg_detail::ReduceBlocks<Kd, Ks>(dst, dstImage, dw, dh, src, srcImage);
    } else {
        DimgResample<Kd, Ks>(dst, dstImage, dw, dh, src, srcImage, sw, sh);
    }
}
