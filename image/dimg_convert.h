#pragma once

#include "image/dbtl/dimage.h"
#include "image/dimg_fast_rows.h"
#include "image/dimg_kind.h"
#include "image/dimg_nearest_step.h"
#include "image/dimg_pixel.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>

// The four transfer operations; they differ only in what becomes of the
// destination's colour and alpha.
enum class DimgOp {
    Blit,     // colour and alpha from the source (opaque from a source without alpha)
    Color,    // colour from the source, destination alpha kept
    Alpha,    // colour kept, alpha from the source's 8-bit green
    SetAlpha, // colour from the source, alpha from the caller's value
};

// The pixel, row, block and stretch-row converters of one operation from
// source kind Ks into destination kind Kd. Every loop knows both kinds at
// compile time; the only calls inside are the YCbCr table look-ups.
template <DimgOp Op, std::uint32_t Kd, std::uint32_t Ks> struct DimgConverter {
    static_assert(DimgIsValidKind(Kd) && DimgIsValidKind(Ks));

    static constexpr std::uint32_t kDstBytes = DimgBytesPerPixel(Kd);
    static constexpr std::uint32_t kSrcBytes = DimgBytesPerPixel(Ks);
    // Into a kind without alpha, keeping or setting alpha is meaningless: the
    // colour operations there are all the plain conversion.
    static constexpr DimgOp kOp = !DimgHasAlpha(Kd) && Op != DimgOp::Alpha ? DimgOp::Blit : Op;
    // Alpha into a kind without alpha leaves every byte as it is.
    static constexpr bool kWritesNothing = kOp == DimgOp::Alpha && !DimgHasAlpha(Kd);
    // Equal kinds copy their bytes, except YCbCr, which goes to RGB and back.
    static constexpr bool kIsCopy = kOp == DimgOp::Blit && Kd == Ks && Kd != DIMG_YCRCB888;

    static void Pixel(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha)
    {
        if constexpr (kIsCopy) {
            std::memmove(d, s, kDstBytes);
        } else if constexpr (kOp == DimgOp::Blit && Kd == DIMG_ARGB4444 && Ks == DIMG_ARGB1555) {
            // Kept as stored data expects: the colour nibbles are the top four
            // bits of each 5-bit field and bit 15 stays in place, so an opaque
            // pixel gets the alpha nibble 8.
            const std::uint32_t w = dimg_detail::LoadWord(s);
            dimg_detail::StoreWord(d, (w & 0x8000) | (((w >> 11) & 15) << 8) | (((w >> 6) & 15) << 4) |
                                          ((w >> 1) & 15));
        } else if constexpr (kOp == DimgOp::Blit) {
            DimgPixel<Kd>::Write(d, DimgPixel<Ks>::Read(s));
        } else if constexpr (kOp == DimgOp::Color) {
            DimgPixel<Kd>::WriteColor(d, DimgPixel<Ks>::Read(s));
        } else if constexpr (kOp == DimgOp::SetAlpha) {
            DimgChannels c = DimgPixel<Ks>::Read(s);
            c.a = alpha & 0xFF;
            DimgPixel<Kd>::Write(d, c);
        } else if constexpr (!kWritesNothing) {
            DimgPixel<Kd>::WriteAlpha(d, DimgPixel<Ks>::ReadGreen(s));
        }
    }

    // Pixels 0 to width - 1 of one row; reads exactly width source pixels.
    static void Row(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, std::uint32_t alpha)
    {
        if constexpr (kIsCopy) {
            std::memmove(d, s, std::size_t{width} * kDstBytes);
        } else if constexpr (!kWritesNothing) {
            std::uint32_t k = FastRow(d, s, width, alpha);
            for (; k < width; ++k) {
                Pixel(d + std::size_t{k} * kDstBytes, s + std::size_t{k} * kSrcBytes, alpha);
            }
        }
    }

    // Block converter: height rows of width pixels, both row pointers moved
    // with their image's NextRow after every row. When both images are plain
    // ones whose rows follow one another without a gap, the block is one long
    // row: the vector kernels run on without a break at every row end.
    static void Block(std::uint32_t height, std::uint8_t* d, const dbtl::DImage& dst, const std::uint8_t* s,
                      const dbtl::DImage& src, std::uint32_t width, std::uint32_t alpha)
    {
        if (height > 1 && std::uint64_t{width} * height <= UINT32_MAX && GapFree(dst, width * kDstBytes) &&
            GapFree(src, width * kSrcBytes)) {
            Row(d, s, width * height, alpha);
            return;
        }
        for (std::uint32_t y = 0; y < height; ++y) {
            Row(d, s, width, alpha);
            d = dst.NextRow(d);
            s = src.NextRow(s);
        }
    }

    // Stretch row converter: destination pixel i from the source pixel that
    // nearest-neighbour stepping selects.
    static void StretchRow(std::uint8_t* d, const std::uint8_t* s, std::uint32_t dw, std::uint32_t sw,
                           std::uint32_t alpha)
    {
        if (kWritesNothing || sw == 0) {
            return;
        }
        DimgNearestStep column(dw, sw);
        for (std::uint32_t i = 0; i < dw; ++i, column.Next()) {
            Pixel(d + std::size_t{i} * kDstBytes, s + std::size_t{column.Index()} * kSrcBytes, alpha);
        }
    }

private:
    // Whether the image's rows of rowBytes lie back to back. Only a plain
    // image is known to place its rows `pitch` apart; a derived one (locked
    // texture rows, say) is asked for every row.
    static bool GapFree(const dbtl::DImage& image, std::uint32_t rowBytes)
    {
        return typeid(image) == typeid(dbtl::DImage) && image.GetPitch() == rowBytes;
    }

    // Leading pixels of a row done by a vector kernel, where one serves this
    // conversion; the caller finishes the row pixel by pixel.
    static std::uint32_t FastRow(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, std::uint32_t alpha)
    {
        constexpr bool kColourAndAlpha = kOp == DimgOp::Blit || kOp == DimgOp::SetAlpha;
        constexpr bool kDstByte32 = Kd == DIMG_RGBA8888 || Kd == DIMG_BGRA8888;
        constexpr bool kSrcByte24 = Ks == DIMG_RGB888 || Ks == DIMG_BGR888;
        constexpr bool kSrcByte32 = Ks == DIMG_RGBA8888 || Ks == DIMG_BGRA8888;
        constexpr bool kDstWord = Kd == DIMG_ARGB1555 || Kd == DIMG_ARGB4444 || Kd == DIMG_RGB565;
        const auto alphaByte = static_cast<std::uint8_t>(kOp == DimgOp::SetAlpha ? alpha : 255);
        if constexpr (kColourAndAlpha && kDstByte32 && kSrcByte24) {
            return DimgFastExpand24To32(d, s, width, (Kd == DIMG_RGBA8888) != (Ks == DIMG_RGB888), alphaByte);
        } else if constexpr (kColourAndAlpha && kDstByte32 && kSrcByte32) {
            return DimgFastShuffle32(d, s, width, Kd != Ks, kOp == DimgOp::SetAlpha, alphaByte);
        } else if constexpr (kOp == DimgOp::Blit && kDstWord && kSrcByte32) {
            return DimgFastPack32To16(d, s, width, Kd, Ks == DIMG_RGBA8888);
        } else {
            return 0;
        }
    }
};

// Single-pixel conversion by the rule of the plain transfer (DimgBlit).
template <std::uint32_t Kd, std::uint32_t Ks> inline void DimgConvertPixel(std::uint8_t* d, const std::uint8_t* s)
{
    DimgConverter<DimgOp::Blit, Kd, Ks>::Pixel(d, s, 0);
}
