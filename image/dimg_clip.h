#pragma once

#include <cstdint>

// Cuts a destination and a source rectangle of one shared size (w x h) so
// that both lie inside their images: negative origins first (the other origin
// advances by the same amount), then the right and bottom edges. Sizes may
// become 0. Arithmetic is exact: origins saturate at the int32 range instead
// of wrapping.
void DimgClipRect(std::int32_t& dx, std::int32_t& dy, std::int32_t& sx, std::int32_t& sy, std::uint32_t& w,
                  std::uint32_t& h, std::uint32_t dstImageWidth, std::uint32_t dstImageHeight,
                  std::uint32_t srcImageWidth, std::uint32_t srcImageHeight);

// Cuts a destination and a source rectangle of different sizes so that both
// lie inside their images, cutting the other side in proportion by the ratios
// dw / sw and dh / sh taken at entry in single precision (cut amounts rounded
// to nearest, ties to even). A source width or height of 0 leaves all eight
// values unchanged. A zero ratio (empty destination) on an axis with a
// negative destination origin empties both sides on that axis.
void DimgClipRectScaled(std::int32_t& dx, std::int32_t& dy, std::uint32_t& dw, std::uint32_t& dh,
                        std::uint32_t dstImageWidth, std::uint32_t dstImageHeight, std::int32_t& sx, std::int32_t& sy,
                        std::uint32_t& sw, std::uint32_t& sh, std::uint32_t srcImageWidth,
                        std::uint32_t srcImageHeight);
