#pragma once

#include <array>
#include <cstdint>

// Decodes one DXT1 or DXT3 block into 16 pixels (red, green, blue, alpha),
// row by row: 565 endpoints widened by repeating their high bits, the two
// inner colours of four-colour mode at a third and two thirds (rounded
// down), three-colour mode when the first endpoint is not above the second,
// DXT3 alpha nibbles times 17.
inline std::array<std::array<uint8_t, 4>, 16> decodeDxtBlock(const uint8_t* block, bool alpha)
{
    const uint8_t* colour = alpha ? block + 8 : block;
    const auto endpoint = [&](int at) {
        const int value = colour[at] | colour[at + 1] << 8;
        const int r = value >> 11 & 31, g = value >> 5 & 63, b = value & 31;
        return std::array<int, 3>{r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
    };
    const std::array<int, 3> c0 = endpoint(0), c1 = endpoint(2);
    const bool fourColours = alpha || (colour[0] | colour[1] << 8) > (colour[2] | colour[3] << 8);
    std::array<std::array<int, 4>, 4> palette{};
    for (int c = 0; c < 3; ++c) {
        palette[0][c] = c0[c];
        palette[1][c] = c1[c];
        palette[2][c] = fourColours ? (2 * c0[c] + c1[c]) / 3 : (c0[c] + c1[c]) / 2;
        palette[3][c] = fourColours ? (c0[c] + 2 * c1[c]) / 3 : 0;
    }
    for (int i = 0; i < 4; ++i) palette[i][3] = fourColours || i < 3 ? 255 : 0;
    std::array<std::array<uint8_t, 4>, 16> pixels{};
    for (int i = 0; i < 16; ++i) {
        const int index = colour[4 + i / 4] >> (2 * (i % 4)) & 3;
        for (int c = 0; c < 4; ++c) pixels[i][c] = static_cast<uint8_t>(palette[index][c]);
        if (alpha) pixels[i][3] = static_cast<uint8_t>((block[i / 2] >> (4 * (i % 2)) & 15) * 17);
    }
    return pixels;
}
