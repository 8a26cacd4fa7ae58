#pragma once

#include <cstdint>
#include <cstring>

namespace dbtl {

// Sine of the angle i * 2 pi / 4096 for i = 0..5119: the 1024 entries after
// the first turn repeat its first quarter, so a cosine lookup (index + 1024)
// never wraps.
extern float DMathSinTable[5120];
// Mantissas (23 bits) of square roots, indexed by the lowest exponent bit and
// the 15 highest mantissa bits of a float.
extern std::uint32_t DMathSqrtTable[65536];

// Fills the sine table, then the square-root table.
void DMathInitSinTable();
void DMathInitSqrtTable();

inline float DMathSin(std::int32_t angle)
{
    return DMathSinTable[angle & 4095];
}

inline float DMathCos(std::int32_t angle)
{
    return DMathSinTable[(angle & 4095) + 1024];
}

// Square root of a positive float to about 15 bits, from the table.
inline float DMathFastSqrt(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint32_t exponent = (((bits - 0x3F800000u) >> 1) + 0x3F800000u) & 0x7F800000u;
    const std::uint32_t result = exponent | DMathSqrtTable[(bits >> 8) & 0xFFFF];
    float root;
    std::memcpy(&root, &result, sizeof root);
    return root;
}

} // namespace dbtl
