#pragma once

#include "image/dimg_kind.h"
#include "image/dimg_ycbcr.h"

#include <cstdint>

// 8-bit channels of one pixel. Kinds without alpha read as opaque (255).
struct DimgChannels {
    std::uint32_t r, g, b, a;
};

// How each kind reads into 8-bit channels and writes them back. Widening is a
// plain shift that leaves the low bits zero (5-bit 31 reads as 248, 4-bit 15
// as 240); only the 1-bit alpha widens to 0 or 255. Narrowing truncates.
// Green of DIMG_RGB565 has five significant bits, kept in bits 6 to 10 with
// bit 5 always written as 0 and never read.
//
//   Read(p)            -> all channels
//   ReadGreen(p)       -> the 8-bit green alone
//   Write(p, c)        -> whole pixel (alpha from c.a where the kind has alpha)
//   WriteColor(p, c)   -> colour only; a kind with alpha keeps its alpha
//   WriteAlpha(p, a)   -> alpha only (kinds with alpha)
template <std::uint32_t Kind> struct DimgPixel;

namespace dimg_detail {

inline std::uint32_t LoadWord(const std::uint8_t* p) { return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8); }

inline void StoreWord(std::uint8_t* p, std::uint32_t word)
{
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
}

// Kinds 0 to 3: bytes in memory; R, G and B sit at byte offsets RedAt, 1, BlueAt.
template <std::uint32_t Bytes, std::uint32_t RedAt, std::uint32_t BlueAt> struct BytePixel {
    static constexpr std::uint32_t kBytes = Bytes;
    static constexpr bool kHasAlpha = Bytes == 4;

    static DimgChannels Read(const std::uint8_t* p)
    {
        if constexpr (kHasAlpha) {
            return {p[RedAt], p[1], p[BlueAt], p[3]};
        } else {
            return {p[RedAt], p[1], p[BlueAt], 255};
        }
    }
    static std::uint32_t ReadGreen(const std::uint8_t* p) { return p[1]; }
    static void WriteColor(std::uint8_t* p, const DimgChannels& c)
    {
        p[RedAt] = static_cast<std::uint8_t>(c.r);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[BlueAt] = static_cast<std::uint8_t>(c.b);
    }
    static void WriteAlpha(std::uint8_t* p, std::uint32_t a)
    {
        static_assert(kHasAlpha);
        p[3] = static_cast<std::uint8_t>(a);
    }
    static void Write(std::uint8_t* p, const DimgChannels& c)
    {
        WriteColor(p, c);
        if constexpr (kHasAlpha) {
            WriteAlpha(p, c.a);
        }
    }
};

} // namespace dimg_detail

template <> struct DimgPixel<DIMG_RGBA8888> : dimg_detail::BytePixel<4, 0, 2> {};
template <> struct DimgPixel<DIMG_RGB888> : dimg_detail::BytePixel<3, 0, 2> {};
template <> struct DimgPixel<DIMG_BGRA8888> : dimg_detail::BytePixel<4, 2, 0> {};
template <> struct DimgPixel<DIMG_BGR888> : dimg_detail::BytePixel<3, 2, 0> {};

template <> struct DimgPixel<DIMG_ARGB1555> {
    static constexpr std::uint32_t kBytes = 2;
    static constexpr bool kHasAlpha = true;

    static DimgChannels Read(const std::uint8_t* p)
    {
        const std::uint32_t w = dimg_detail::LoadWord(p);
        return {(w >> 7) & 0xF8, (w >> 2) & 0xF8, (w << 3) & 0xF8, (w & 0x8000) != 0 ? 255u : 0u};
    }
    static std::uint32_t ReadGreen(const std::uint8_t* p) { return (dimg_detail::LoadWord(p) >> 2) & 0xF8; }
    static std::uint32_t Color(const DimgChannels& c) { return ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3); }
    static void Write(std::uint8_t* p, const DimgChannels& c)
    {
        dimg_detail::StoreWord(p, ((c.a >> 7) << 15) | Color(c));
    }
    static void WriteColor(std::uint8_t* p, const DimgChannels& c)
    {
        dimg_detail::StoreWord(p, (dimg_detail::LoadWord(p) & 0x8000) | Color(c));
    }
    static void WriteAlpha(std::uint8_t* p, std::uint32_t a)
    {
        dimg_detail::StoreWord(p, (dimg_detail::LoadWord(p) & 0x7FFF) | ((a >> 7) << 15));
    }
};

template <> struct DimgPixel<DIMG_ARGB4444> {
    static constexpr std::uint32_t kBytes = 2;
    static constexpr bool kHasAlpha = true;

    static DimgChannels Read(const std::uint8_t* p)
    {
        const std::uint32_t w = dimg_detail::LoadWord(p);
        return {(w >> 4) & 0xF0, w & 0xF0, (w << 4) & 0xF0, (w >> 8) & 0xF0};
    }
    static std::uint32_t ReadGreen(const std::uint8_t* p) { return dimg_detail::LoadWord(p) & 0xF0; }
    static std::uint32_t Color(const DimgChannels& c) { return ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4); }
    static void Write(std::uint8_t* p, const DimgChannels& c)
    {
        dimg_detail::StoreWord(p, ((c.a >> 4) << 12) | Color(c));
    }
    static void WriteColor(std::uint8_t* p, const DimgChannels& c)
    {
        dimg_detail::StoreWord(p, (dimg_detail::LoadWord(p) & 0xF000) | Color(c));
    }
    static void WriteAlpha(std::uint8_t* p, std::uint32_t a)
    {
        dimg_detail::StoreWord(p, (dimg_detail::LoadWord(p) & 0x0FFF) | ((a >> 4) << 12));
    }
};

template <> struct DimgPixel<DIMG_RGB565> {
    static constexpr std::uint32_t kBytes = 2;
    static constexpr bool kHasAlpha = false;

    static DimgChannels Read(const std::uint8_t* p)
    {
        const std::uint32_t w = dimg_detail::LoadWord(p);
        return {(w >> 8) & 0xF8, (w >> 3) & 0xF8, (w << 3) & 0xF8, 255};
    }
    static std::uint32_t ReadGreen(const std::uint8_t* p) { return (dimg_detail::LoadWord(p) >> 3) & 0xF8; }
    static void WriteColor(std::uint8_t* p, const DimgChannels& c)
    {
        dimg_detail::StoreWord(p, ((c.r >> 3) << 11) | ((c.g >> 3) << 6) | (c.b >> 3));
    }
    static void Write(std::uint8_t* p, const DimgChannels& c) { WriteColor(p, c); }
};

template <> struct DimgPixel<DIMG_YCRCB888> {
    static constexpr std::uint32_t kBytes = 3;
    static constexpr bool kHasAlpha = false;

    static DimgChannels Read(const std::uint8_t* p) { return {DimgCalcR(p), ReadGreen(p), DimgCalcB(p), 255}; }
    static std::uint32_t ReadGreen(const std::uint8_t* p) { return DimgCalcG(p[1], p[2], p[0]); }
    static void WriteColor(std::uint8_t* p, const DimgChannels& c)
    {
        const auto r = static_cast<std::uint8_t>(c.r);
        const auto g = static_cast<std::uint8_t>(c.g);
        const auto b = static_cast<std::uint8_t>(c.b);
        p[0] = DimgCalcY(r, g, b);
        p[1] = DimgCalcCr(r, g, b);
        p[2] = DimgCalcCb(r, g, b);
    }
    static void Write(std::uint8_t* p, const DimgChannels& c) { WriteColor(p, c); }
};
