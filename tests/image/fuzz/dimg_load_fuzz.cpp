// Any bytes through the whole reader chain, as texture loading meets them.
#include "fuzz_image_input.h"

#include "image/load/dimg_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dbtl::DData stream;
    if (!OpenFuzzInput(stream, data, size)) {
        return 0;
    }
    dbtl::DImage image;
    if (DimgLoad(stream, image) == DimgRead::Done) {
        TouchEveryPixel(image);
    }
    return 0;
}
