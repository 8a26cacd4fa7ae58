#pragma once

#include <cstdint>

// An independent statement of the pixel rules, written from the kind tables
// with run-time kinds, used to check the generated converters.
namespace oracle {

enum class Op { Blit, Color, Alpha, SetAlpha };

struct Rgba {
    int r, g, b, a;
};

int Bytes(int kind);
bool HasAlpha(int kind);
// Reads 8-bit channels; kinds without alpha read as opaque.
Rgba Read(int kind, const std::uint8_t* p);
// Writes a whole pixel.
void Write(int kind, std::uint8_t* p, Rgba c);
// One destination pixel of operation `op` from one source pixel.
void Convert(Op op, int dstKind, int srcKind, std::uint8_t* d, const std::uint8_t* s, int alpha);

} // namespace oracle
