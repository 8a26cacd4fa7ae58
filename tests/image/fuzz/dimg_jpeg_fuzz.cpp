// Any bytes as a JPEG file.
#include "fuzz_image_input.h"

#include "image/load/dimg_jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dbtl::DData stream;
    if (!OpenFuzzInput(stream, data, size)) {
        return 0;
    }
    dbtl::DImage image;
    // Only a picture that loads completely is touched; every failure simply returns 0.
    if (DimgLoadJpeg(image, stream) == DimgRead::Done) {
        TouchEveryPixel(image);
    }
    return 0;
}
