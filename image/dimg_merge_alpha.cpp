/*
 * Each exported routine hands MergeRectangle a per-pixel rule for its pixel width. MergeRectangle
 * checks both images' pixel widths, cuts width and height to both images, then walks the rows
 * through each image's NextRow. DimgMergeAlphaFor maps a kind to its routine.
 */
#include "image/dimg_merge_alpha.h"

#include "image/dimg_address.h"
#include "image/dimg_clip.h"
#include "image/dimg_kind.h"
#include "image/dimg_pixel.h"
#include "image/dimg_transfer.h"

namespace {

// Applies `rule` (destination pixel, mask pixel) to every pixel of the
// rectangle cut to both images. Each mask pixel is read before the
// destination pixel at the same position is written, so the two may be one.
template <std::uint32_t PixelBytes, class Rule>
void MergeRectangle(dbtl::DImage& dst, const dbtl::DImage& mask, std::uint8_t* dstTop, const std::uint8_t* maskTop,
                    std::uint32_t width, std::uint32_t height, Rule rule)
{
    // A mask or destination of another pixel width would be read or written
    // past its rows.
    if (dst.GetPixelBytes() != PixelBytes || mask.GetPixelBytes() != PixelBytes) {
        // Returns before any clipping or address work, so no pixel is touched.
        return;
    }
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t mx = 0;
    std::int32_t my = 0;
    // With all origins 0 only the right and bottom edges are cut: width and height become the
    // overlap of both images, possibly 0, so the loops below do nothing.
    DimgClipRect(dx, dy, mx, my, width, height, dst.GetWidth(), dst.GetHeight(), mask.GetWidth(), mask.GetHeight());
    std::uint8_t* d = DimgAdvance(dst.OffsetRows(dstTop, dy), std::int64_t{dx} * PixelBytes);
    const std::uint8_t* m = DimgAdvance(mask.OffsetRows(maskTop, my), std::int64_t{mx} * PixelBytes);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            rule(d + std::size_t{x} * PixelBytes, m + std::size_t{x} * PixelBytes);
        }
        d = dst.NextRow(d);
        m = mask.NextRow(m);
    }
}

} // namespace

void DimgMergeAlpha8888(dbtl::DImage& dst, const dbtl::DImage& mask, std::uint8_t* dstTop,
                        const std::uint8_t* maskTop, std::uint32_t width, std::uint32_t height)
{
    MergeRectangle<4>(dst, mask, dstTop, maskTop, width, height, [](std::uint8_t* d, const std::uint8_t* m) {
        // A mask alpha of 200 gives the destination alpha 55.
        d[3] = static_cast<std::uint8_t>(255 - m[3]);
    });
}

void DimgMergeAlpha1555(dbtl::DImage& dst, const dbtl::DImage& mask, std::uint8_t* dstTop,
                        const std::uint8_t* maskTop, std::uint32_t width, std::uint32_t height)
{
    MergeRectangle<2>(dst, mask, dstTop, maskTop, width, height, [](std::uint8_t* d, const std::uint8_t* m) {
        // A mask word with bit 15 set gives 0 here, and a clear bit 15 gives 0x8000; bits 0-14 of
        // the destination stay as they were.
        const std::uint32_t alpha = (dimg_detail::LoadWord(m) & 0x8000) == 0 ? 0x8000 : 0;
        dimg_detail::StoreWord(d, (dimg_detail::LoadWord(d) & 0x7FFF) | alpha);
    });
}

void DimgMergeAlpha4444(dbtl::DImage& dst, const dbtl::DImage& mask, std::uint8_t* dstTop,
                        const std::uint8_t* maskTop, std::uint32_t width, std::uint32_t height)
{
    MergeRectangle<2>(dst, mask, dstTop, maskTop, width, height, [](std::uint8_t* d, const std::uint8_t* m) {
        // A mask alpha nibble of 10 gives 15 - 10 = 5, stored as 0x5000 over the kept low 12 bits.
        const std::uint32_t alpha = (15 - (dimg_detail::LoadWord(m) >> 12)) << 12;
        dimg_detail::StoreWord(d, (dimg_detail::LoadWord(d) & 0x0FFF) | alpha);
    });
}

// Ignores every argument, including the pixel-width check the other routines make.
void DimgMergeAlphaNone(dbtl::DImage&, const dbtl::DImage&, std::uint8_t*, const std::uint8_t*, std::uint32_t,
                        std::uint32_t)
{
}

DimgMergeAlphaRoutine DimgMergeAlphaFor(std::uint32_t kind)
{
    switch (kind) {
    case DIMG_RGBA8888:
    case DIMG_BGRA8888:
        return &DimgMergeAlpha8888;
    case DIMG_ARGB1555:
        return &DimgMergeAlpha1555;
    case DIMG_ARGB4444:
        return &DimgMergeAlpha4444;
    case DIMG_RGB888:
    case DIMG_BGR888:
    case DIMG_RGB565:
    case DIMG_YCRCB888:
        return &DimgMergeAlphaNone;
    default:
        // Callers must test for null before calling the result.
        return nullptr;
    }
}
