#pragma once

#include <cstdint>

// Vector kernels for the conversions that textures and screen captures spend
// their time in. Each converts the longest leading part of a row that it can
// do in whole vectors without reading or writing past the row, and returns the
// number of pixels done (0 when the processor lacks the instructions); the
// caller converts the remaining pixels one by one with the same rule.

// 3-byte R, G, B (or B, G, R) into 4-byte pixels with a constant alpha byte;
// swapRedBlue exchanges bytes 0 and 2 on the way.
std::uint32_t DimgFastExpand24To32(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, bool swapRedBlue,
                                   std::uint8_t alpha);

// 4-byte pixels into 4-byte pixels, bytes 0 and 2 exchanged when swapRedBlue,
// byte 3 replaced by `alpha` when setAlpha.
std::uint32_t DimgFastShuffle32(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, bool swapRedBlue,
                                bool setAlpha, std::uint8_t alpha);

// 4-byte pixels (B, G, R, A, or R, G, B, A when redFirst) narrowed by
// truncation into the 16-bit kind `wordKind` (DIMG_ARGB1555, DIMG_ARGB4444 or
// DIMG_RGB565).
std::uint32_t DimgFastPack32To16(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, std::uint32_t wordKind,
                                 bool redFirst);
