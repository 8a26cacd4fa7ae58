#pragma once

#include "image/dimg_scale_line.h"

#include <cstddef>
#include <cstdint>

// The arithmetic of a box reduction on rows of 4-byte pixels whose four
// channels are filtered independently (working pixels, or any kind stored as
// four bytes). Every routine gives exactly what the scalar rule gives:
// weighted edges truncated to whole units, middle samples whole, and
// floor(256 x total / t) held at 255.

// Reduces one row of `oldLength` pixels to `newLength` pixels. With
// swapRedBlue, bytes 0 and 2 of every result trade places.
void DimgBoxFilterRow(std::uint8_t* out, const std::uint8_t* pixels, const DimgBoxTable& boxes,
                      std::uint32_t newLength, bool swapRedBlue);

// Column totals, one per channel of a row of `pixels` 4-byte pixels:
// totals := floor(row x weight / 256), totals += row, totals += floor(row x
// weight / 256). Weights run from 0 to 256.
void DimgBoxTotalsStart(std::uint32_t* totals, const std::uint8_t* row, std::uint32_t pixels, std::uint32_t weight);
void DimgBoxTotalsAdd(std::uint32_t* totals, const std::uint8_t* row, std::uint32_t pixels);
void DimgBoxTotalsAddWeighted(std::uint32_t* totals, const std::uint8_t* row, std::uint32_t pixels,
                              std::uint32_t weight);

// Averages `pixels` pixels of totals into 4-byte pixels (bytes 0 and 2
// exchanged with swapRedBlue).
void DimgBoxTotalsAverage(std::uint8_t* out, const std::uint32_t* totals, std::uint32_t pixels,
                          const DimgBoxTable& boxes, bool swapRedBlue);
