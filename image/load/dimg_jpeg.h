#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_reader_support.h"

#include <cstdint>

// A progressive file (or a sequential one that sends its components in
// separate scans) may hold any number of scans, and libjpeg passes over every
// block of the scan's components for each one, even for a scan with no coded
// data: 100,000 empty 10-byte scans over a 2048 x 2048 grey picture were 1 MB
// that took 39 seconds to decode. So the reader counts the scans libjpeg
// starts and the blocks they cover, and refuses a file once either passes
// its bound, before that scan is decoded. The markers between scans (tables,
// restart intervals, comments) cost no more than their bytes and need no
// bound of their own.

// libjpeg's own progressions write 10 scans for a colour picture and 6 for a
// grey one, and encoders that search for a better script write a few dozen at
// most. Beyond 256 a file repeats scans or cuts its coefficients into slivers
// that no encoder writes.
inline constexpr std::uint32_t kDimgJpegMaxScans = 256;

// A three-component picture at the pixel cap has 3 x kDimgMaxPixels / 64
// blocks (196,608). libjpeg's colour progression covers them less than five
// times over (each component's DC twice, the luminance's AC in four scans and
// the chrominance's in two each: 14 passes over one component's blocks); 64
// times over is far beyond any honest file and still decodes in a fraction of
// a second, even with a restart marker due after every block. This bound
// holds a file with few scans over many blocks; kDimgJpegMaxScans holds one
// with many scans over few, where each scan's own set-up is the cost.
inline constexpr std::uint64_t kDimgJpegMaxBlocks = 64 * (3 * kDimgMaxPixels / 64);

// What one decode cost: the scans libjpeg started and the coefficient blocks
// they cover (a block counted once for every scan that takes it), and
// whether the run's end stopped it.
struct DimgJpegWork {
    std::uint32_t scans = 0;
    std::uint64_t blocks = 0;
    bool stopped = false;
};

// Decodes a baseline or progressive JPEG file into an empty image as
// DIMG_RGB888 with the floating-point inverse DCT. A file that ends early
// decodes what it has; an empty stream, any libjpeg error or a file beyond
// kDimgJpegMaxScans or kDimgJpegMaxBlocks is refused, with the image left
// empty. The run ending (kovRunEnding, asked as each scan starts and at
// each row of blocks and each output row) stops the decode there, the image
// left empty too. Nothing is logged.
DimgRead DimgLoadJpeg(dbtl::DImage& image, dbtl::DData& stream);
// The same, reporting the work the decode did, whatever its outcome.
DimgRead DimgLoadJpeg(dbtl::DImage& image, dbtl::DData& stream, DimgJpegWork& work);
