// The BMP writer: any image as a 24-bit file of bottom-up rows.
#include "base/dbtl/dexcept.h"
#include "image/dbtl/dimage_reverse.h"
#include "image/dimg_blit.h"
#include "image/load/dimg_bitmap.h"
#include "image/load/dimg_reader_support.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The headers take 14 + 40 = 54 bytes, and the pixel rows start directly after them.
constexpr std::uint32_t kHeadersSize = kDimgBitmapFileHeaderSize + kDimgBitmapInfoHeaderSize;

void WriteBitmap(dbtl::DData& stream, dbtl::DImage& image)
{
    const std::uint32_t width = image.GetWidth();
    const std::uint32_t height = image.GetHeight();
    if (!DimgIsValidKind(image.GetFormat()) || width == 0 || height == 0) {
        throw dbtl::DExceptFile();
    }
    // Blue-green-red rows kept bottom-up in memory, as the file stores them.
    dbtl::DImageReverse rows;
    if (!rows.Create(width, height, 0, DIMG_BGR888)) {
        throw dbtl::DExceptFile();
    }
    // The whole image is converted into the blue-green-red copy at full size, whatever kind it is
    // stored in.
    DimgBlit(rows, image, width, height, width, height, 255);
    const std::uint32_t pitch = rows.GetPitch();

    DimgBitmapFileHeader file;
    file.bfType = kDimgBitmapType;
    // The file size uses the copy's pitch: with a width of 5, a pitch of 16 and a height of 2, it
    // is 54 + 32 = 86.
    file.bfSize = kHeadersSize + pitch * height;
    file.bfOffBits = kHeadersSize;
    DimgBitmapInfoHeader info;
    info.biSize = kDimgBitmapInfoHeaderSize;
    info.biWidth = static_cast<std::int32_t>(width);
    info.biHeight = static_cast<std::int32_t>(height);
    info.biPlanes = 1;
    info.biBitCount = 24;

    stream.Seek(0, dbtl::DData::kBegin);
    DimgWriteBitmapInfoHeader(info, DimgWriteBitmapFileHeader(file, stream));
    // The row buffer is zero-initialised, so any bytes between width x 3 and the pitch are written
    // as zeros.
    const std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[pitch]());
    // The buffer is walked forward by the pitch from its first row in memory, which for the
    // reversed copy is the bottom row of the picture.
    const std::uint8_t* source = rows.LockBuffer();
    for (std::uint32_t y = 0; y < height; ++y, source += pitch) {
        std::memcpy(row.get(), source, std::size_t{width} * 3);
        if (stream.Write(pitch, row.get()) != pitch) {
            throw dbtl::DExceptFile();
        }
    }
    rows.Unlock();
}

} // namespace

bool DimgWriteBitmap(dbtl::DData& stream, dbtl::DImage& image)
{
    // Throwing is switched on so that failures inside the header writers and the stream arrive as
    // DExceptFile; the caller's setting is restored before returning or rethrowing.
    const bool wasThrowing = stream.SetThrow(true);
    bool failed = false;
    try {
        WriteBitmap(stream, image);
    } catch (const dbtl::DExceptFile&) {
        failed = true;
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    stream.SetThrow(wasThrowing);
    if (!failed) {
        return true;
    }
    // A caller that had set the throw flag gets an exception instead of a log line and a false
    // result.
    if (wasThrowing) {
        throw dbtl::DExceptFile();
    }
    DimgLog("[DimgWriteBitmap] \"", stream.GetName(), "\": Write Error\n");
    return false;
}
