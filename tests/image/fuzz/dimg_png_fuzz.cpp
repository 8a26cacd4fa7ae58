// Any bytes as a PNG or "DCI" file.
#include "fuzz_image_input.h"

#include "image/load/dimg_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dbtl::DData stream;
    if (!OpenFuzzInput(stream, data, size)) {
        return 0;
    }
    dbtl::DImage image;
    if (DimgLoadPng(stream, image) == DimgRead::Done) {
        TouchEveryPixel(image);
    }
    return 0;
}
