#pragma once

#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "image/dimg_scale_h.h"
#include "image/dimg_scale_v.h"

#include <cstdint>

// Two-dimensional resampler from source kind Ks into destination kind Kd:
// the sw x sh rectangle at `src` fills the dw x dh rectangle at `dst`, both
// given by their first pixel and already clipped to their images. Widths are
// changed first, into a private DIMG_RGBA8888 working image of dw x sh, then
// heights, from the working image into the destination. Along an axis that
// grows or keeps its length the pass interpolates linearly; along one that
// shrinks it averages boxes. Colour is filtered independently of alpha.
//
// Any zero size writes nothing. A working image too large to make (Create
// refuses it) also ends the call with nothing written; running out of memory
// throws std::bad_alloc, again before the destination is touched.
template <std::uint32_t Kd, std::uint32_t Ks>
void DimgResample(std::uint8_t* dst, const dbtl::DImage& dstImage, std::uint32_t dw, std::uint32_t dh,
                  const std::uint8_t* src, const dbtl::DImage& srcImage, std::uint32_t sw, std::uint32_t sh)
{
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) {
        return;
    }
    dbtl::DImage work;
    if (!work.Create(dw, sh, 0, DIMG_RGBA8888)) {
        return;
    }
    std::uint8_t* workTop = work.LockTop();
    if (dw >= sw) {
        DimgEnlargeH<Ks>(workTop, work, dw, src, srcImage, sw, sh);
    } else {
        DimgShrinkH<Ks>(workTop, work, dw, src, srcImage, sw, sh);
    }
    if (dh >= sh) {
        DimgEnlargeV<Kd>(dst, dstImage, dh, workTop, work, sh, dw);
    } else {
        DimgShrinkV<Kd>(dst, dstImage, dh, workTop, work, sh, dw);
    }
}
