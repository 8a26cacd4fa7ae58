#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_reader_support.h"

#include <png.h>

#include <cstddef>
#include <cstdint>

// One libpng decode. libpng reports errors by longjmp, which must not cross a
// frame holding objects with destructors; the functions that run libpng below
// are therefore plain frames that only touch this record and the image's row
// operations, and everything with a destructor lives in their caller.
struct DimgPngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    dbtl::DData* stream = nullptr;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    int passes = 1;
    std::size_t rowBytes = 0;
};

// Read callbacks: plain, and for the scrambled signature, where each byte at
// stream position p is stored XOR (p & 0xFF).
void DimgPngRead(png_structp png, png_bytep buffer, png_size_t length);
void DimgPngReadXor(png_structp png, png_bytep buffer, png_size_t length);
// Error callback: logs the text and abandons the decode.
[[noreturn]] void DimgPngError(png_structp png, png_const_charp message);
// Warning callback: colour-profile complaints are logged and the decode goes
// on; any other warning is an error.
void DimgPngWarning(png_structp png, png_const_charp message);

// Creates the libpng records and installs the stream; `signatureBytes` of the
// signature have already been read. False when libpng cannot start.
bool DimgPngStart(DimgPngSession& session, dbtl::DData& stream, bool scrambled, int signatureBytes);
// Reads the header and sets the transforms that give 8-bit RGB or RGBA rows.
bool DimgPngReadHeader(DimgPngSession& session);
// Decodes every pass straight into the image rows (so interlaced passes add
// to what the earlier ones left) and reads the chunks after the image data.
// Before each row of each pass it asks whether the run is ending, and stops
// there when it is.
DimgRead DimgPngReadRows(DimgPngSession& session, dbtl::DImage& image, std::uint8_t* top);
// Frees the libpng records.
void DimgPngEnd(DimgPngSession& session);
