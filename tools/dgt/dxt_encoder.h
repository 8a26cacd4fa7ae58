#pragma once

#include "image/dbtl/dimage.h"

#include <array>
#include <cstdint>
#include <string>

namespace tools {

// The 16 pixels of a 4 x 4 block, row by row, each as red, green, blue and
// alpha bytes.
using DxtBlockPixels = std::array<std::array<std::uint8_t, 4>, 16>;

// A DXT1 colour block in four-colour mode (first endpoint above the second),
// so no pixel turns transparent: both 565 endpoints, then 2 bits per pixel.
// A block of one or two 565 colours comes out exact.
std::array<std::uint8_t, 8> EncodeDxt1Block(const DxtBlockPixels& pixels);
// A DXT3 block: 4 bits of alpha per pixel (alpha >> 4), then the colour
// block as DXT1 makes it.
std::array<std::uint8_t, 16> EncodeDxt3Block(const DxtBlockPixels& pixels);

// A whole level of DIMG_RGBA8888 pixels as rows of blocks. Blocks past the
// level's right or bottom edge repeat its last column or row.
std::string EncodeDxtLevel(const dbtl::DImage& level, bool alpha);

} // namespace tools
