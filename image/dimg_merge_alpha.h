#pragma once

#include "image/dbtl/dimage.h"

#include <cstdint>

// Writes into the destination's alpha the complement of the mask's alpha and
// leaves the colour alone; with the image as its own mask this inverts its
// alpha in place. Arguments: destination image, mask image, the row-0
// addresses LockTop gave for each, width and height. The rectangle starts at
// the top-left corner and is cut to both images; neither image is locked.
// The mask is read with the routine's pixel width, so a call does nothing
// unless both images have pixels of that width.

// Bytes 0-2 kept, byte 3 := 255 - mask byte 3 (DIMG_RGBA8888, DIMG_BGRA8888).
void DimgMergeAlpha8888(dbtl::DImage& dst, const dbtl::DImage& mask, std::uint8_t* dstTop,
                        const std::uint8_t* maskTop, std::uint32_t width, std::uint32_t height);
// Bits 0-14 kept, bit 15 set where the mask's bit 15 is clear (DIMG_ARGB1555).
void DimgMergeAlpha1555(dbtl::DImage& dst, const dbtl::DImage& mask, std::uint8_t* dstTop,
                        const std::uint8_t* maskTop, std::uint32_t width, std::uint32_t height);
// Bits 0-11 kept, bits 12-15 := 15 - the mask's bits 12-15 (DIMG_ARGB4444).
void DimgMergeAlpha4444(dbtl::DImage& dst, const dbtl::DImage& mask, std::uint8_t* dstTop,
                        const std::uint8_t* maskTop, std::uint32_t width, std::uint32_t height);
// Kinds without alpha: no pixel changes.
void DimgMergeAlphaNone(dbtl::DImage& dst, const dbtl::DImage& mask, std::uint8_t* dstTop,
                        const std::uint8_t* maskTop, std::uint32_t width, std::uint32_t height);

using DimgMergeAlphaRoutine = void (*)(dbtl::DImage&, const dbtl::DImage&, std::uint8_t*, const std::uint8_t*,
                                       std::uint32_t, std::uint32_t);

// The routine that fits an image of `kind`; none for a kind outside 0 to 7.
DimgMergeAlphaRoutine DimgMergeAlphaFor(std::uint32_t kind);
