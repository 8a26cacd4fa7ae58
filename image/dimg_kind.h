#pragma once

#include <cstdint>

// The eight pixel kinds an image can hold. The 16-bit kinds are little-endian
// words; every other kind is a run of bytes in the order its name gives.
enum DimgKind : std::uint32_t {
    DIMG_RGBA8888 = 0,
    DIMG_RGB888 = 1,
    DIMG_BGRA8888 = 2,
    DIMG_BGR888 = 3,
    DIMG_ARGB1555 = 4,
    DIMG_ARGB4444 = 5,
    DIMG_RGB565 = 6,
    DIMG_YCRCB888 = 7,
};

inline constexpr std::uint32_t kDimgKindCount = 8;

constexpr bool DimgIsValidKind(std::uint32_t kind) { return kind < kDimgKindCount; }

constexpr std::uint32_t DimgBitsPerPixel(std::uint32_t kind)
{
    switch (kind) {
    case DIMG_RGBA8888:
    case DIMG_BGRA8888:
        return 32;
    case DIMG_RGB888:
    case DIMG_BGR888:
    case DIMG_YCRCB888:
        return 24;
    default:
        return 16;
    }
}

constexpr std::uint32_t DimgBytesPerPixel(std::uint32_t kind) { return (DimgBitsPerPixel(kind) + 7) / 8; }

constexpr bool DimgHasAlpha(std::uint32_t kind)
{
    return kind == DIMG_RGBA8888 || kind == DIMG_BGRA8888 || kind == DIMG_ARGB1555 || kind == DIMG_ARGB4444;
}
