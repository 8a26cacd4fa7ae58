// The BMP file and info headers: reading, writing and the pixel geometry they describe.
#include "base/dbtl/dexcept.h"
#include "image/dimg_bytes.h"
#include "image/load/dimg_bitmap.h"

#include <climits>

namespace {

// A short read throws dbtl::DExceptFile, so the header readers never decode a partly filled
// buffer; the BMP loader catches that exception and refuses the file.
void ReadExactly(dbtl::DData& stream, std::uint8_t* bytes, std::uint32_t count)
{
    if (stream.Read(count, bytes) != count) {
        throw dbtl::DExceptFile();
    }
}

// A short write throws dbtl::DExceptFile; DimgWriteBitmap turns it into false or rethrows it,
// depending on the stream's throw flag.
void WriteExactly(dbtl::DData& stream, const std::uint8_t* bytes, std::uint32_t count)
{
    if (stream.Write(count, bytes) != count) {
        throw dbtl::DExceptFile();
    }
}

} // namespace

dbtl::DData& DimgReadBitmapFileHeader(DimgBitmapFileHeader& header, dbtl::DData& stream)
{
    std::uint8_t bytes[kDimgBitmapFileHeaderSize];
    // The bytes go into a local buffer first, so a short read throws before any field of header
    // changes.
    ReadExactly(stream, bytes, sizeof bytes);
    // Fields are taken from their packed file offsets rather than by copying the struct, whose
    // in-memory layout need not match the 14 file bytes.
    header.bfType = DimgGetLE16(bytes);
    header.bfSize = DimgGetLE32(bytes + 2);
    header.bfReserved1 = DimgGetLE16(bytes + 6);
    header.bfReserved2 = DimgGetLE16(bytes + 8);
    header.bfOffBits = DimgGetLE32(bytes + 10);
    return stream;
}

// Signed fields are read as unsigned 32-bit words and then cast: a height stored as bytes FC FF FF
// FF gives 0xFFFFFFFC, which becomes -4, a top-down picture four rows high.
DimgBitmapInfoHeader DimgDecodeBitmapInfoHeader(const std::uint8_t* bytes)
{
    DimgBitmapInfoHeader header;
    header.biSize = DimgGetLE32(bytes);
    header.biWidth = static_cast<std::int32_t>(DimgGetLE32(bytes + 4));
    header.biHeight = static_cast<std::int32_t>(DimgGetLE32(bytes + 8));
    header.biPlanes = DimgGetLE16(bytes + 12);
    header.biBitCount = DimgGetLE16(bytes + 14);
    header.biCompression = DimgGetLE32(bytes + 16);
    header.biSizeImage = DimgGetLE32(bytes + 20);
    header.biXPelsPerMeter = static_cast<std::int32_t>(DimgGetLE32(bytes + 24));
    header.biYPelsPerMeter = static_cast<std::int32_t>(DimgGetLE32(bytes + 28));
    header.biClrUsed = DimgGetLE32(bytes + 32);
    header.biClrImportant = DimgGetLE32(bytes + 36);
    return header;
}

bool DimgDescribeBitmapGeometry(const DimgBitmapInfoHeader& header, DimgBitmapGeometry& geometry)
{
    // INT_MIN is refused before it is negated, because its absolute value does not fit in int32.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT_MIN) {
        return false;
    }
    // The negation is done in 64 bits: a height of -480 gives 480 rows with topDown true, and a
    // height of 480 gives 480 rows with topDown false.
    const std::uint64_t height = header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
    // The width is positive here, so the unsigned cast keeps its value.
    if (static_cast<std::uint32_t>(header.biWidth) > dbtl::DImage::kMaxSide || height > dbtl::DImage::kMaxSide) {
        return false;
    }
    geometry.width = static_cast<std::uint32_t>(header.biWidth);
    geometry.height = static_cast<std::uint32_t>(height);
    geometry.topDown = header.biHeight < 0;
    return true;
}

dbtl::DData& DimgReadBitmapInfoHeader(DimgBitmapInfoHeader& header, dbtl::DData& stream)
{
    std::uint8_t bytes[kDimgBitmapInfoHeaderSize];
    ReadExactly(stream, bytes, sizeof bytes);
    // The header is assigned only after all 40 bytes have arrived, so a failed read leaves the
    // caller's header unchanged.
    header = DimgDecodeBitmapInfoHeader(bytes);
    return stream;
}

dbtl::DData& DimgWriteBitmapFileHeader(const DimgBitmapFileHeader& header, dbtl::DData& stream)
{
    std::uint8_t bytes[kDimgBitmapFileHeaderSize];
    DimgPutLE16(bytes, header.bfType);
    DimgPutLE32(bytes + 2, header.bfSize);
    DimgPutLE16(bytes + 6, header.bfReserved1);
    DimgPutLE16(bytes + 8, header.bfReserved2);
    DimgPutLE32(bytes + 10, header.bfOffBits);
    WriteExactly(stream, bytes, sizeof bytes);
    return stream;
}

dbtl::DData& DimgWriteBitmapInfoHeader(const DimgBitmapInfoHeader& header, dbtl::DData& stream)
{
    // Signed fields are stored as their two's-complement words, the inverse of the casts in
    // DimgDecodeBitmapInfoHeader, so a height of -4 is written as FC FF FF FF.
    std::uint8_t bytes[kDimgBitmapInfoHeaderSize];
    DimgPutLE32(bytes, header.biSize);
    DimgPutLE32(bytes + 4, static_cast<std::uint32_t>(header.biWidth));
    DimgPutLE32(bytes + 8, static_cast<std::uint32_t>(header.biHeight));
    DimgPutLE16(bytes + 12, header.biPlanes);
    DimgPutLE16(bytes + 14, header.biBitCount);
    DimgPutLE32(bytes + 16, header.biCompression);
    DimgPutLE32(bytes + 20, header.biSizeImage);
    DimgPutLE32(bytes + 24, static_cast<std::uint32_t>(header.biXPelsPerMeter));
    DimgPutLE32(bytes + 28, static_cast<std::uint32_t>(header.biYPelsPerMeter));
    DimgPutLE32(bytes + 32, header.biClrUsed);
    DimgPutLE32(bytes + 36, header.biClrImportant);
    WriteExactly(stream, bytes, sizeof bytes);
    return stream;
}
