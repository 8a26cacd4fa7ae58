#pragma once

#include "base/kov/kovresult.h"

#include <cstdint>

struct KOVRA_FILE;

// The framework's own image module: describes PNG files with the properties
// of their side files ("ait", beside the image) and decodes their pixels
// into a caller's buffer.

// Bits of KOVRA_IMAGE_INFO::flags.
inline constexpr uint32_t KOV_IMAGE_ALPHA = 0x1;          // the image's alpha is used
inline constexpr uint32_t KOV_IMAGE_CELL_WIDTH_POW2 = 0x2;
inline constexpr uint32_t KOV_IMAGE_CELL_HEIGHT_POW2 = 0x4;
inline constexpr uint32_t KOV_IMAGE_CELL_SQUARE = 0x8;

// Blend modes of KOVRA_IMAGE_INFO::blend.
enum : uint32_t {
    KOV_IMAGE_BLEND_NONE = 0,
    KOV_IMAGE_BLEND_TEST = 1,
    KOV_IMAGE_BLEND_ALPHA = 2,
    KOV_IMAGE_BLEND_ADD = 3,
    KOV_IMAGE_BLEND_ADDALPHA = 4,
    KOV_IMAGE_BLEND_MUL = 5,
    KOV_IMAGE_BLEND_RMUL = 6,
};

struct KOVRA_IMAGE_INFO {
    uint32_t width;
    uint32_t height;
    uint32_t flags;
    uint32_t cellWidth;  // width / cellCountX
    uint32_t cellHeight; // height / cellCountY
    uint32_t cellCountX; // at least 1
    uint32_t cellCountY; // at least 1
    uint32_t extra;      // always 1
    uint32_t blend;
};

// Pixel kinds of kovImagePngLoad.
enum : uint32_t {
    KOV_IMAGE_A8R8G8B8 = 0, // bytes B, G, R, A
    KOV_IMAGE_A4R4G4B4 = 1,
    KOV_IMAGE_A1R5G5B5 = 5,
    KOV_IMAGE_R5G6B5 = 6,
};

using KOVRA_IMAGE_GET_INFO = KOVRA_RESULT (*)(KOVRA_IMAGE_INFO* info, KOVRA_FILE* file);
using KOVRA_IMAGE_LOAD = KOVRA_RESULT (*)(void* destination, uint32_t kind, uint32_t pitch, uint32_t rowCapacity,
    const KOVRA_IMAGE_INFO* info, uint32_t level, KOVRA_FILE* file);

// The module's one decoder, for PNG.
struct KOVRA_IMAGE_DECODER {
    uint32_t version; // 1
    KOVRA_IMAGE_GET_INFO getInfo;
    KOVRA_IMAGE_LOAD load;
};

// Once only (a later call does nothing): fills the decoder record and
// registers _kovImageTerm with atexit; a failing atexit is fatal.
void kovImageInit();
void _kovImageTerm();
// The decoder record; null unless the module is initialised.
const KOVRA_IMAGE_DECODER* kovImageGetDecoder();

// `file` is open at the start of a PNG. 1 when the header was read and the
// info filled (with the side file's properties), else KOV_MSW_UNSUPPORTED.
KOVRA_RESULT kovImagePngGetInfo(KOVRA_IMAGE_INFO* info, KOVRA_FILE* file);

// Decodes the PNG at the start of `file` into rows `pitch` bytes apart. 1;
// KOV_MSW_NOT_MADE when the image has more rows than `rowCapacity` or a
// row does not fit the pitch (nothing is written then); KOV_MSW_UNSUPPORTED
// for another kind, a level other than 0, an interlaced image or a file
// that does not decode. `info` is what kovImagePngGetInfo gave for the
// file: without its alpha bit, an image with its own alpha gets alpha 0.
KOVRA_RESULT kovImagePngLoad(void* destination, uint32_t kind, uint32_t pitch, uint32_t rowCapacity,
    const KOVRA_IMAGE_INFO* info, uint32_t level, KOVRA_FILE* file);

// Sets the defaults for an info whose width and height are set, then reads
// the side file beside `file` (its path with the extension "ait"). Every
// problem inside the side file is a warning; what was read before it stands.
void _kovImageLoadCommonInfo(KOVRA_IMAGE_INFO* info, KOVRA_FILE* file);
