// Any bytes as a BMP file; a picture that loads is written back and read again.
#include "fuzz_image_input.h"

#include "image/load/dimg_bitmap.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dbtl::DData stream;
    if (!OpenFuzzInput(stream, data, size)) {
        return 0;
    }
    dbtl::DImage image;
    if (DimgLoadBitmap(image, stream) != DimgRead::Done) {
        return 0;
    }
    TouchEveryPixel(image);
    dbtl::rcptr<unsigned char> block;
    // This is room for a 54-byte header plus 3 bytes per pixel, with rows rounded up to 4 bytes.
    // For example, width 5 needs 16 bytes per row.
    const std::int64_t room = 54 + (3 * std::int64_t{image.GetWidth()} + 3) / 4 * 4 * image.GetHeight();
    block.Alloc(static_cast<std::size_t>(room));
    dbtl::DData written;
    dbtl::DImage reread;
    if (!written.OpenMemory("written", block, room, dbtl::DData::kRead | dbtl::DData::kWrite) || !DimgWriteBitmap(written, image) ||
        DimgLoadBitmap(reread, written) != DimgRead::Done || reread.GetWidth() != image.GetWidth() ||
        reread.GetHeight() != image.GetHeight()) {
        // abort makes the fuzzer report any picture that loads but cannot be written into that
        // room and read back at the same size.
        std::abort();
    }
    return 0;
}
