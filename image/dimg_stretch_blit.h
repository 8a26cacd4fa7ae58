#pragma once

#include "image/dbtl/dimage.h"

#include <cstdint>

// Fills the top-left dw x dh block of the destination from the top-left
// sw x sh block of the source, any kind into any kind. Both blocks are cut to
// their images first, the other side in proportion. Equal cut sizes convert
// pixel by pixel, as the plain transfer does; different ones are resampled
// with filtering (linear where an axis grows or keeps its length, box
// averages where it shrinks). A kind outside 0 to 7 on either side ends the
// call before either image is locked.
void DimgStretchBlit(dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh, dbtl::DImage& src, std::uint32_t sw,
                     std::uint32_t sh);
