#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_reader_support.h"

// Reads a PNG file, or PNG chunks behind one of the program's own "DCI"
// signatures (plain, or with every later byte XORed with the low 8 bits of its
// file offset), into an empty image: DIMG_RGBA8888 when the picture has alpha
// (an alpha channel or a tRNS chunk), else DIMG_RGB888. The alpha byte holds
// 255 minus the PNG's alpha. Every libpng error and every warning except the
// harmless colour-profile ones refuses the file, with the image left empty;
// the run ending at a row stops the read, the image left empty too.
DimgRead DimgLoadPng(dbtl::DData& stream, dbtl::DImage& image);
