#pragma once

#include <array>
#include <cstdint>

// Full-range (JFIF) YCbCr in integers. The forward tables and the two green
// tables hold the coefficients scaled by 128; red from Cr and blue from Cb are
// unscaled. Each entry is the single-precision product of its index (or of
// index - 128) and the coefficient, rounded to nearest with ties to even, so
// that the stored pixels of kind DIMG_YCRCB888 convert the same everywhere.
struct DimgYCbCrTables {
    using Table = std::array<std::int32_t, 256>;
    Table yR, yG, yB;
    Table crR, crG, crB;
    Table cbR, cbG, cbB;
    Table rCr;
    Table gCr, gCb;
    Table bCb;
};

namespace dimg_detail {

// Round to nearest, ties to even, of a float well inside the int32 range.
constexpr std::int32_t RoundHalfEven(float value)
{
    const auto truncated = static_cast<std::int32_t>(value);
    const float fraction = value - static_cast<float>(truncated);
    if (fraction > 0.5f || (fraction == 0.5f && (truncated & 1) != 0)) {
        return truncated + 1;
    }
    if (fraction < -0.5f || (fraction == -0.5f && (truncated & 1) != 0)) {
        return truncated - 1;
    }
    return truncated;
}

constexpr DimgYCbCrTables::Table MakeTable(float coefficient, std::int32_t indexBias)
{
    DimgYCbCrTables::Table table{};
    for (std::int32_t i = 0; i < 256; ++i) {
        table[static_cast<std::size_t>(i)] = RoundHalfEven(static_cast<float>(i - indexBias) * coefficient);
    }
    return table;
}

constexpr DimgYCbCrTables MakeYCbCrTables()
{
    return DimgYCbCrTables{
        MakeTable(38.272f, 0),        MakeTable(75.136f, 0),      MakeTable(14.592f, 0),
        MakeTable(64.0f, 0),          MakeTable(-53.59232f, 0),   MakeTable(-10.40768f, 0),
        MakeTable(-21.59872f, 0),     MakeTable(-42.40128f, 0),   MakeTable(64.0f, 0),
        MakeTable(1.402f, 128),       MakeTable(-91.40992f, 128), MakeTable(-44.04992f, 128),
        MakeTable(1.772f, 128),
    };
}

constexpr std::uint8_t ClampByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace dimg_detail

// Built by the compiler, so the tables are valid before any code runs.
inline constexpr DimgYCbCrTables kDimgYCbCr = dimg_detail::MakeYCbCrTables();

// Start-up hook of the image library. The tables are complete at compile
// time, so there is nothing left to fill; it reports success.
bool _DimgInitYCbCrTable();

// `>> 7` on negative sums is an arithmetic shift (rounds towards minus infinity).
inline std::uint8_t DimgCalcY(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return dimg_detail::ClampByte((kDimgYCbCr.yR[r] + kDimgYCbCr.yG[g] + kDimgYCbCr.yB[b]) >> 7);
}

inline std::uint8_t DimgCalcCr(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return dimg_detail::ClampByte(((kDimgYCbCr.crR[r] + kDimgYCbCr.crG[g] + kDimgYCbCr.crB[b]) >> 7) + 128);
}

inline std::uint8_t DimgCalcCb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return dimg_detail::ClampByte(((kDimgYCbCr.cbR[r] + kDimgYCbCr.cbG[g] + kDimgYCbCr.cbB[b]) >> 7) + 128);
}

inline std::uint8_t DimgCalcG(std::uint8_t cr, std::uint8_t cb, std::uint8_t y)
{
    return dimg_detail::ClampByte(y + ((kDimgYCbCr.gCr[cr] + kDimgYCbCr.gCb[cb]) >> 7));
}

// Red and blue of a DIMG_YCRCB888 pixel (bytes Y, Cr, Cb).
inline std::uint8_t DimgCalcR(const std::uint8_t* pixel) { return dimg_detail::ClampByte(pixel[0] + kDimgYCbCr.rCr[pixel[1]]); }

inline std::uint8_t DimgCalcB(const std::uint8_t* pixel) { return dimg_detail::ClampByte(pixel[0] + kDimgYCbCr.bCb[pixel[2]]); }
