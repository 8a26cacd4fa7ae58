#include "image/load/dimg_load.h"

#include "image/load/dimg_bitmap.h"
#include "image/load/dimg_jpeg.h"
#include "image/load/dimg_png.h"
#include "image/load/dimg_reader_support.h"
#include "image/load/dsusie.h"

bool DimgLoad(dbtl::DData& stream, dbtl::DImage& image)
{
    if (DimgLoadBitmap(image, stream) || DimgLoadPng(stream, image) || DimgLoadJpeg(image, stream) ||
        DimgLoadSusie(image, stream)) {
        return true;
    }
    DimgLog("[DimgLoad] \"", stream.GetName(), "\": Load Error\n");
    return false;
}
