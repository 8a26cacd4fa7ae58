/*
 * Assembles and splits the fields one byte at a time, so host byte order and pointer alignment
 * play no part: the bytes 0x34, 0x12 read as 0x1234.
 */
#pragma once

#include <cstdint>

// Little-endian fields of the file formats the image library reads and writes.

inline std::uint16_t DimgGetLE16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t DimgGetLE32(const std::uint8_t* p)
{
    // Each byte is widened before the shift, which keeps p[3] << 24 out of a signed int.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

inline void DimgPutLE16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void DimgPutLE32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
