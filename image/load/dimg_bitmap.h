#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_reader_support.h"

#include <cstdint>

// BMP files: the two headers in their little-endian file layout, the reader
// (8-, 24- and 32-bit uncompressed pictures) and the 24-bit writer.

inline constexpr std::uint16_t kDimgBitmapType = 0x4D42; // "BM"
inline constexpr std::uint32_t kDimgBitmapFileHeaderSize = 14;
inline constexpr std::uint32_t kDimgBitmapInfoHeaderSize = 40;
// An info header at least this long holds the three colour masks itself.
inline constexpr std::uint32_t kDimgBitmapInfoHeaderWithMasks = 52;
inline constexpr std::uint32_t kDimgBitmapRgb = 0;
inline constexpr std::uint32_t kDimgBitmapBitFields = 3;

struct DimgBitmapFileHeader {
    std::uint16_t bfType = 0;
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;
};

struct DimgBitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// The 40 info header bytes at `bytes`, in their file layout.
DimgBitmapInfoHeader DimgDecodeBitmapInfoHeader(const std::uint8_t* bytes);

// A picture's size and row order as its info header gives them.
struct DimgBitmapGeometry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false; // a negative height: the first row in memory is the top one
};

// False for a width that is not positive, a height of 0 or INT_MIN, and a
// side longer than an image can be.
bool DimgDescribeBitmapGeometry(const DimgBitmapInfoHeader& header, DimgBitmapGeometry& geometry);

// Move the 14 or 40 header bytes; fewer bytes moved throw dbtl::DExceptFile.
dbtl::DData& DimgReadBitmapFileHeader(DimgBitmapFileHeader& header, dbtl::DData& stream);
dbtl::DData& DimgReadBitmapInfoHeader(DimgBitmapInfoHeader& header, dbtl::DData& stream);
dbtl::DData& DimgWriteBitmapFileHeader(const DimgBitmapFileHeader& header, dbtl::DData& stream);
dbtl::DData& DimgWriteBitmapInfoHeader(const DimgBitmapInfoHeader& header, dbtl::DData& stream);

// Reads a BMP file from the start of the stream into an empty image as
// DIMG_RGBA8888 (alpha 255 unless the file has 32 bits). Refused, with the
// image left empty, for anything else; stopped, the image left empty too,
// when the run is ending at a row.
DimgRead DimgLoadBitmap(dbtl::DImage& image, dbtl::DData& stream);

// Writes the image as a 24-bit bottom-up BMP from the start of the stream.
// A failure is logged and gives false; when the caller had set the stream's
// throw flag it throws dbtl::DExceptFile instead.
bool DimgWriteBitmap(dbtl::DData& stream, dbtl::DImage& image);
