// The BMP reader: rows of every bit depth it takes into an image.
#include "base/dbtl/dexcept.h"
#include "base/kov/kovrunending.h"
#include "image/load/dimg_bitmap.h"
#include "image/load/dimg_image_guard.h"
#include "image/load/dimg_reader_support.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace {

// These are three 4-byte colour masks that follow a 40-byte info header in 32-bit bit-field files;
// they are read only to step past them.
constexpr std::uint32_t kMaskBytes = 12;
constexpr std::uint32_t kPaletteEntries = 256;

// Adds the bit depth and the padded length of one stored row to the geometry.
struct BitmapLayout : DimgBitmapGeometry {
    std::uint32_t bitCount = 0;
    std::uint32_t rowBytes = 0;
};

// The header's geometry, or false when the reader cannot take it.
bool Describe(const DimgBitmapInfoHeader& info, BitmapLayout& layout)
{
    if (!DimgDescribeBitmapGeometry(info, layout)) {
        return false;
    }
    const std::uint64_t width = layout.width;
    std::uint64_t rowBytes = 0;
    switch (info.biBitCount) {
    case 8:
        // Rows hold one byte per pixel, padded to a multiple of 4: a width of 5 gives 8 bytes.
        rowBytes = (width + 3) / 4 * 4;
        break;
    case 24:
        // Three bytes per pixel, padded: a width of 5 is 15 bytes, stored as 16.
        rowBytes = (3 * width + 3) / 4 * 4;
        break;
    case 32:
        // Four bytes per pixel is already a multiple of 4, so no padding is added.
        rowBytes = 4 * width;
        break;
    default:
        return false;
    }
    layout.bitCount = info.biBitCount;
    layout.rowBytes = static_cast<std::uint32_t>(rowBytes);
    return true;
}

// True only when every requested byte arrived; callers treat a short read as a refusal rather than
// an exception.
bool ReadAll(dbtl::DData& stream, std::uint32_t count, void* buffer)
{
    return stream.Read(count, buffer) == count;
}

// Moves to the first pixel row: bfOffBits when it lies between the end of the
// headers and palette and a place that still leaves room for every row (files
// with a gap before the pixels), else the rows follow directly. False when the
// stream cannot hold the rows.
bool SeekToRows(dbtl::DData& stream, std::uint32_t offBits, std::uint64_t pixelBytes)
{
    const std::int64_t here = stream.Tell();
    const std::int64_t size = stream.GetSize();
    // A negative position or size is treated as a failure.
    if (here < 0 || size < 0) {
        return false;
    }
    const auto available = static_cast<std::uint64_t>(size);
    // Suppose the position is 54, bfOffBits is 138, the rows take 1000 bytes and the stream is
    // 1138 bytes long: the read seeks to 138. With bfOffBits at 20, which is below 54, the rows
    // are read from 54 instead, provided 1054 bytes fit in the stream.
    if (offBits >= static_cast<std::uint64_t>(here) && offBits + pixelBytes <= available) {
        return stream.Seek(offBits, dbtl::DData::kBegin);
    }
    return static_cast<std::uint64_t>(here) + pixelBytes <= available;
}

// BMP pixels are stored blue, green, red, so source bytes 2, 1 and 0 become red, green and blue in
// each 4-byte target pixel.
void ConvertRow(std::uint8_t* target, const std::uint8_t* row, const BitmapLayout& layout,
                const std::array<std::uint8_t, 4 * kPaletteEntries>& palette)
{
    for (std::uint32_t x = 0; x < layout.width; ++x, target += 4) {
        const std::uint8_t* source = nullptr;
        std::uint8_t alpha = 255;
        switch (layout.bitCount) {
        case 8:
            // Palette entries are 4 bytes each (blue, green, red, unused); any entry the file did
            // not supply is still zero and yields opaque black.
            source = &palette[4 * std::size_t{row[x]}];
            break;
        case 24:
            source = row + 3 * std::size_t{x};
            break;
        default:
            source = row + 4 * std::size_t{x};
            // Only 32-bit pixels carry their own alpha, taken from the fourth byte; Describe
            // admits no depth other than 8, 24 or 32.
            alpha = source[3];
            break;
        }
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
        target[3] = alpha;
    }
}

// Each refusal either returns before image.Create or runs the DimgCreatedImage guard, which
// releases the image, so any outcome other than Done leaves the image empty.
DimgRead ReadBitmap(dbtl::DImage& image, dbtl::DData& stream)
{
    if (!stream.Seek(0, dbtl::DData::kBegin)) {
        return DimgRead::Refused;
    }
    DimgBitmapFileHeader file;
    DimgBitmapInfoHeader info;
    // The file header is read before the info header, in stream order; a short read throws, and
    // DimgLoadBitmap catches the exception.
    DimgReadBitmapInfoHeader(info, DimgReadBitmapFileHeader(file, stream));
    BitmapLayout layout;
    if (file.bfType != kDimgBitmapType ||
        (info.biCompression != kDimgBitmapRgb && info.biCompression != kDimgBitmapBitFields) ||
        info.biSize < kDimgBitmapInfoHeaderSize || !Describe(info, layout)) {
        return DimgRead::Refused;
    }
    const std::int64_t size = stream.GetSize();
    // A longer info header is skipped: a 124-byte one puts the masks or the palette at 14 + 124 =
    // 138.
    const std::uint64_t headersEnd = std::uint64_t{kDimgBitmapFileHeaderSize} + info.biSize;
    if (size < 0 || headersEnd > static_cast<std::uint64_t>(size) ||
        !stream.Seek(static_cast<std::int64_t>(headersEnd), dbtl::DData::kBegin)) {
        return DimgRead::Refused;
    }

    std::array<std::uint8_t, 4 * kPaletteEntries> palette{};
    // Only a 40-byte header with bit fields has its masks after it; reading them moves the stream
    // past them, while ConvertRow keeps its fixed byte order.
    if (layout.bitCount == 32 && info.biCompression == kDimgBitmapBitFields &&
        info.biSize < kDimgBitmapInfoHeaderWithMasks) {
        std::uint8_t masks[kMaskBytes];
        if (!ReadAll(stream, sizeof masks, masks)) {
            return DimgRead::Refused;
        }
    }
    if (layout.bitCount == 8) {
        // A biClrUsed of 0 or above 256 means 256 entries (1024 bytes); a value of 16 reads 64
        // bytes.
        const std::uint32_t entries =
            info.biClrUsed == 0 || info.biClrUsed > kPaletteEntries ? kPaletteEntries : info.biClrUsed;
        if (!ReadAll(stream, 4 * entries, palette.data())) {
            return DimgRead::Refused;
        }
    }
    // The size check is done in 64 bits: a 640 x 480 picture at 24 bits needs 1920 x 480 = 921,600
    // row bytes within the stream.
    if (!SeekToRows(stream, file.bfOffBits, std::uint64_t{layout.rowBytes} * layout.height) ||
        !DimgPictureWithinCap(layout.width, layout.height)) {
        return DimgRead::Refused;
    }

    if (!image.Create(layout.width, layout.height, DIMG_RGBA8888)) {
        return DimgRead::Refused;
    }
    // From here on, every early return releases the image; calling Keep at the end is the only way
    // the image survives.
    DimgCreatedImage created(image);
    // The buffer holds one stored row with its padding, so each read consumes exactly one row; a
    // failed allocation throws std::bad_alloc, which becomes a refusal.
    const std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[layout.rowBytes]);
    {
        // Locals are destroyed in reverse order, so on an early return the image is unlocked
        // before the created guard releases it.
        DimgLockedImage locked(image);
        for (std::uint32_t i = 0; i < layout.height; ++i) {
            // The check runs before each row, so a stop part-way through also leaves the image
            // released.
            if (kovRunEnding()) {
                return DimgRead::Stopped;
            }
            if (!ReadAll(stream, layout.rowBytes, row.get())) {
                return DimgRead::Refused;
            }
            // Bottom-up files store the last picture row first: with a height of 4, stored row 0
            // goes to y = 3.
            const std::uint32_t y = layout.topDown ? i : layout.height - 1 - i;
            ConvertRow(image.GetPixelPtr(0, static_cast<std::int32_t>(y)), row.get(), layout, palette);
        }
    }
    created.Keep();
    return DimgRead::Done;
}

} // namespace

DimgRead DimgLoadBitmap(dbtl::DImage& image, dbtl::DData& stream)
{
    DimgQuietStream quiet(stream);
    try {
        // The exceptions raised by the header reads and the row allocation inside ReadBitmap are
        // turned into Refused here.
        return ReadBitmap(image, stream);
    } catch (const dbtl::DExceptFile&) {
        return DimgRead::Refused;
    } catch (const std::bad_alloc&) {
        return DimgRead::Refused;
    }
}
