/*
 * Builds a texture data file in memory. The picture is stretched to a square RGBA level, which is
 * saved as PNG for the raw member. That level and each successively halved mip level are
 * DXT-encoded into the compress member. A spec member holds the tag and the size, and the three
 * members go to a DMF writer in the order spec, compress, raw.
 */
#include "tools/dgt/dgt_writer.h"

#include "image/dimg_kind.h"
#include "image/dimg_mipmap_blit.h"
#include "image/dimg_stretch_blit.h"
#include "render/device/l3dtexture_data.h"
#include "tools/dgt/dxt_encoder.h"
#include "tools/dgt/png_encoder.h"
#include "tools/dmf/dmf_writer.h"

#include <memory>
#include <vector>

namespace tools {

namespace {

std::string specBytes(std::uint32_t size, bool alpha)
{
    std::string spec = alpha ? L3D_TEXDATA_TAG_ALPHA : L3D_TEXDATA_TAG_COLOR;
    // The size follows the tag as four bytes, least significant first: 256 becomes 00 01 00 00.
    for (int i = 0; i < 4; ++i)
        spec += static_cast<char>(size >> (8 * i));
    return spec;
}

// Level 0 as the PNG of the "raw" member: RGB, or RGBA. The engine inverts
// the alpha of the decoded member; the image library reads a PNG's alpha as
// 255 minus the file's, so the file holds the texture's alpha itself.
bool rawBytes(const dbtl::DImage& level, bool alpha, std::string& out, std::string& error)
{
    const std::uint32_t width = level.GetWidth();
    const std::uint32_t height = level.GetHeight();
    std::vector<std::uint8_t> rows;
    rows.reserve(std::size_t{width} * height * (alpha ? 4 : 3));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = level.GetPixelPtr(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            rows.insert(rows.end(), pixel, pixel + 3);
            if (alpha)
                rows.push_back(pixel[3]);
        }
    }
    return EncodePng(width, height, alpha, rows, out, error);
}

} // namespace

bool BuildDgt(dbtl::DImage& picture, std::uint32_t size, bool alpha, std::string& out, std::string& error)
{
    // Zero, or a size not divisible by 4, is refused before any work, since the DXT levels are
    // made of whole 4 x 4 blocks.
    if (size == 0 || size % 4 != 0) {
        error = "the size must be a positive multiple of 4, not " + std::to_string(size);
        return false;
    }
    auto level = std::make_unique<dbtl::DImage>();
    if (picture.GetWidth() == 0 || !DimgIsValidKind(picture.GetFormat()) || !level->Create(size, size, DIMG_RGBA8888)) {
        error = "cannot make a " + std::to_string(size) + " x " + std::to_string(size) + " texture of the picture";
        return false;
    }
    DimgStretchBlit(*level, size, size, picture, picture.GetWidth(), picture.GetHeight());

    std::string raw;
    if (!rawBytes(*level, alpha, raw, error))
        return false;
    std::string compress = EncodeDxtLevel(*level, alpha);
    // Each pass builds the next level from the previous one rather than from level 0, then
    // replaces it; a size of 16 goes on to 8, then 4, for as many levels as l3dDxtLevelCount
    // allows.
    for (std::uint32_t i = 1, side = size; i < l3dDxtLevelCount(size); ++i) {
        auto next = std::make_unique<dbtl::DImage>();
        next->Create(side / 2, side / 2, DIMG_RGBA8888);
        DimgMipmapBlit(*next, side / 2, side / 2, *level, side, side);
        compress += EncodeDxtLevel(*next, alpha);
        level = std::move(next);
        side /= 2;
    }

    DmfWriter writer;
    return writer.Add(L3D_TEXDATA_SPEC, specBytes(size, alpha), error) &&
           writer.Add(L3D_TEXDATA_COMPRESS, compress, error) && writer.Add(L3D_TEXDATA_RAW, raw, error) &&
           writer.Build(out, error);
}

} // namespace tools
