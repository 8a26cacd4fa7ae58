#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"

// Decodes a baseline or progressive JPEG file into an empty image as
// DIMG_RGB888 with the floating-point inverse DCT. A file that ends early
// decodes what it has; an empty stream or any libjpeg error fails the read,
// with the image left empty. Nothing is logged.
bool DimgLoadJpeg(dbtl::DImage& image, dbtl::DData& stream);
