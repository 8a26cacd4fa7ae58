#pragma once

#include "image/dbtl/dimage.h"

#include <cstdint>

// Makes the top-left dw x dh block of the destination, one mipmap level, from
// the top-left sw x sh block of the source, the level above; any kind into
// any kind. Both blocks are cut to their images first, the other side in
// proportion. Equal cut sizes convert pixel by pixel, as the plain transfer
// does; exact halvings average pairs or 2 x 2 blocks weighted by alpha; any
// other ratio is resampled with filtering. A kind outside 0 to 7 on either
// side ends the call before either image is locked.
void DimgMipmapBlit(dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh, dbtl::DImage& src, std::uint32_t sw,
                    std::uint32_t sh);
