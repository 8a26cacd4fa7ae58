#pragma once

#include "image/dbtl/dimage.h"

#include <cstdint>
#include <string>

namespace tools {

// Builds a texture data file from a picture of any pixel kind, resampled to
// a square of `size` (a positive multiple of 4): "spec", then "compress"
// (DXT3 with alpha, else DXT1; every level down to the last one of at least
// 4 x 4, each reduced from the one above it) and "raw" (a PNG of level 0,
// which the engine's reader gives with inverted alpha). False, with the reason in
// `error`, for a size the engine could not load or a picture that cannot be
// resampled.
bool BuildDgt(dbtl::DImage& picture, std::uint32_t size, bool alpha, std::string& out, std::string& error);

} // namespace tools
