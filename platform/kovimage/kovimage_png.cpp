// Image module: describing a PNG file and decoding its pixels into the caller's buffer in the asked pixel kind.

#include "platform/kovimage/kovimage.h"
#include "platform/kovimage/kovimage_png.h"

#include "base/kov/kovreport.h"
#include "platform/win/msw_result.h"

#include <cstdlib>
#include <cstring>

namespace {

struct InfoJob {
    uint32_t width;
    uint32_t height;
};

// Reads only the header's size. No pixel data is decoded in this run.
KOVRA_RESULT infoStep(png_structp png, png_infop info, void* argument)
{
    auto& job = *static_cast<InfoJob*>(argument);
    job.width = png_get_image_width(png, info);
    job.height = png_get_image_height(png, info);
    return KOV_OK;
}

struct LoadJob {
    uint8_t* destination;
    uint32_t kind;
    uint32_t pitch;
    uint32_t rowCapacity;
    // Taken from the info's ALPHA bit. When it is false and the image has its own alpha, loadStep
    // clears that alpha after decoding.
    bool keepAlpha;
    // The row the 16-bit kinds convert from; freed by the caller.
    uint8_t* scratch;
};

// Sets the transformations that turn every row into `width` pixels of B, G,
// R, A bytes (A = 0xFF where the file has none). True when the image has an
// alpha channel of its own.
bool setTransformations(png_structp png, png_infop info, int depth, int colourType)
{
    // Each sample is cut to one byte, so every channel ends as one byte.
    if (depth == 16) {
        png_set_strip_16(png);
        png_set_swap(png);
    }
    // Sub-byte samples are unpacked to one byte each. Gray is also scaled to 8 bits, and palette
    // indices are mapped by the palette expansion below.
    if (depth < 8) {
        png_set_packing(png);
        png_set_packswap(png);
        if (colourType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    bool ownAlpha = false;
    // Gray, RGB and palette images get a filler alpha of 0xFF after each pixel. Gray-alpha and the
    // remaining kinds carry alpha from the file, so ownAlpha is set.
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_palette_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        ownAlpha = true;
        break;
    default:
        ownAlpha = true;
        break;
    }
    // Swaps red and blue, giving the bytes B, G, R, A that KOV_IMAGE_A8R8G8B8 expects.
    png_set_bgr(png);
    // Must come after every transformation, so that the row size read next reflects them.
    png_read_update_info(png, info);
    return ownAlpha;
}

// Packs B, G, R, A bytes into 16-bit little-endian pixels. Example for A4R4G4B4 with B=0xFF,
// G=0x80, R=0x10, A=0xFF: the nibbles F,1,8,F give 0xF18F, written as bytes 0x8F, 0xF1. R5G6B5
// drops alpha.
void convertRow(uint8_t* to, const uint8_t* bgra, uint32_t width, uint32_t kind)
{
    for (uint32_t x = 0; x < width; ++x, bgra += 4) {
        const uint32_t b = bgra[0];
        const uint32_t g = bgra[1];
        const uint32_t r = bgra[2];
        const uint32_t a = bgra[3];
        uint32_t pixel;
        if (kind == KOV_IMAGE_A4R4G4B4)
            pixel = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
        else if (kind == KOV_IMAGE_A1R5G5B5)
            pixel = (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        else
            pixel = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        to[2 * x] = static_cast<uint8_t>(pixel);
        to[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
    }
}

// The alpha bits sit at the top of the pixel's high byte, or in byte 3 for 32-bit pixels. R5G6B5
// has no alpha and is left unchanged.
void clearAlpha(uint8_t* row, uint32_t width, uint32_t kind)
{
    for (uint32_t x = 0; x < width; ++x) {
        if (kind == KOV_IMAGE_A8R8G8B8)
            row[4 * x + 3] = 0;
        else if (kind == KOV_IMAGE_A4R4G4B4)
            row[2 * x + 1] &= 0x0F;
        else if (kind == KOV_IMAGE_A1R5G5B5)
            row[2 * x + 1] &= 0x7F;
    }
}

KOVRA_RESULT loadStep(png_structp png, png_infop info, void* argument)
{
    auto& job = *static_cast<LoadJob*>(argument);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // Rows are read in one pass, which an interlaced file does not supply.
    if (interlace != PNG_INTERLACE_NONE)
        return KOV_MSW_UNSUPPORTED;
    const bool ownAlpha = setTransformations(png, info, depth, colourType);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // After the transformations every supported file gives 4 bytes per pixel. Any other row size
    // is refused here.
    if (rowBytes != size_t{width} * 4)
        return KOV_MSW_UNSUPPORTED;
    // Both size checks run before any row is written, so a refused call leaves the destination
    // untouched. Example for width 100: a 16-bit kind needs a pitch of at least 200, and A8R8G8B8
    // needs 400.
    if (height > job.rowCapacity)
        return KOV_MSW_NOT_MADE;
    const bool direct = job.kind == KOV_IMAGE_A8R8G8B8;
    if ((direct ? rowBytes : size_t{width} * 2) > job.pitch)
        return KOV_MSW_NOT_MADE;
    // Kept in the job rather than a local, so kovImagePngLoad can free it even when libpng jumps
    // out of this step.
    if (!direct)
        job.scratch = kovCheckAlloc(static_cast<uint8_t*>(std::malloc(rowBytes)));

    uint8_t* row = job.destination;
    // Direct rows are decoded straight into the destination. The other kinds decode into the
    // scratch row and are then packed.
    for (uint32_t y = 0; y < height; ++y, row += job.pitch) {
        if (direct) {
            png_read_row(png, row, nullptr);
        } else {
            png_read_row(png, job.scratch, nullptr);
            convertRow(row, job.scratch, width, job.kind);
        }
    }
    // Alpha is cleared over the decoded image only: the rows checked above.
    if (!job.keepAlpha && ownAlpha) {
        row = job.destination;
        for (uint32_t y = 0; y < height; ++y, row += job.pitch)
            clearAlpha(row, width, job.kind);
    }
    // Reads the rest of the file. An error here still makes the run return KOV_MSW_UNSUPPORTED,
    // even though the pixels are already written.
    png_read_end(png, nullptr);
    return KOV_OK;
}

bool isLoadKind(uint32_t kind)
{
    return kind == KOV_IMAGE_A8R8G8B8 || kind == KOV_IMAGE_A4R4G4B4 || kind == KOV_IMAGE_A1R5G5B5
        || kind == KOV_IMAGE_R5G6B5;
}

} // namespace

// The file's header gives only the size. The alpha, cell and blend properties come from the
// defaults and the side file.
KOVRA_RESULT kovImagePngGetInfo(KOVRA_IMAGE_INFO* info, KOVRA_FILE* file)
{
    InfoJob job{};
    const KOVRA_RESULT result = _kovImagePngRun(file, infoStep, &job);
    if (result != KOV_OK)
        return result;
    info->width = job.width;
    info->height = job.height;
    _kovImageLoadCommonInfo(info, file);
    return KOV_OK;
}

KOVRA_RESULT kovImagePngLoad(void* destination, uint32_t kind, uint32_t pitch, uint32_t rowCapacity,
    const KOVRA_IMAGE_INFO* info, uint32_t level, KOVRA_FILE* file)
{
    // Checked before the file is opened by libpng, so nothing is read for a refused kind or level.
    if (!isLoadKind(kind) || level != 0)
        return KOV_MSW_UNSUPPORTED;
    LoadJob job{static_cast<uint8_t*>(destination), kind, pitch, rowCapacity, (info->flags & KOV_IMAGE_ALPHA) != 0,
        nullptr};
    const KOVRA_RESULT result = _kovImagePngRun(file, loadStep, &job);
    // Runs after every outcome, including a jump out of loadStep. A job with no scratch row passes
    // null, which free ignores.
    std::free(job.scratch);
    return result;
}
