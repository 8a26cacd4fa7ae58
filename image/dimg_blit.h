#pragma once

#include "image/dbtl/dimage.h"

#include <cstdint>

// Copies the source image into the destination image, converting between the
// pixel kinds, from row 0, column 0 of both. The destination rectangle is
// dw x dh and the source rectangle sw x sh; both are cut to their images
// (the other side in proportion), and when the cut sizes differ the source is
// stretched by nearest-neighbour selection. A pixel kind outside 0 to 7 on
// either side ends the call before anything is locked or written.

// Colour and alpha from the source; opaque where the source has no alpha.
void DimgBlit(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
              std::uint32_t sh, std::uint8_t alpha);
// Colour from the source; the destination's alpha is kept.
void DimgBlitColor(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                   std::uint32_t sh, std::uint8_t alpha);
// Colour kept; the destination's alpha becomes the source's 8-bit green.
// Destinations without alpha are left unchanged.
void DimgBlitAlpha(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                   std::uint32_t sh, std::uint8_t alpha);
// Colour from the source; the destination's alpha becomes `alpha`.
void DimgBlitSetAlpha(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                      std::uint32_t sh, std::uint8_t alpha);
