#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_jpeg.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <csetjmp>

#include <jpeglib.h>

// One libjpeg decode. libjpeg's fatal errors leave through longjmp, which must
// not cross a frame holding objects with destructors: the functions below
// that run libjpeg are plain frames touching only this record and the image's
// row operations, and everything with a destructor lives in their caller.

inline constexpr std::size_t kDimgJpegBufferSize = 4096;

struct DimgJpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf exit;
};

// libjpeg's source record followed by the fields that feed it from the stream.
struct DimgJpegSource {
    jpeg_source_mgr base;
    dbtl::DData* stream;
    JOCTET* buffer;
    bool startOfFile;
};

// libjpeg's progress record, followed by the work counted. libjpeg calls the
// monitor before it decodes each row of blocks of a scan or reads on to the
// next scan, and before each row it outputs, so a new scan is seen before
// any of its data is decoded.
struct DimgJpegProgress {
    jpeg_progress_mgr base;
    DimgJpegWork work;
};

struct DimgJpegSession {
    jpeg_decompress_struct decompressor;
    DimgJpegErrorManager error;
    DimgJpegSource source;
    DimgJpegProgress progress;
    bool created;
    JOCTET buffer[kDimgJpegBufferSize];
};

[[noreturn]] void DimgJpegErrorExit(j_common_ptr decompressor);
void DimgJpegInitSource(j_decompress_ptr decompressor);
boolean DimgJpegFillInputBuffer(j_decompress_ptr decompressor);
void DimgJpegSkipInputData(j_decompress_ptr decompressor, long count);
// Counts a scan and its blocks when libjpeg has started one since the last
// call, and fails the decode through the error manager when the count passes
// kDimgJpegMaxScans or kDimgJpegMaxBlocks. At every call, a row of blocks or
// an output row apart, it also ends the decode, marked stopped, when the run
// is ending (kovRunEnding): a picture at the block bound decodes for
// seconds under load, a single-scan one at the pixel cap for a good part of
// one, and a stop must not wait for either.
void DimgJpegCountWork(j_common_ptr decompressor);

// Creates the decompressor with the error manager, the source over the
// stream and the work counter.
bool DimgJpegStart(DimgJpegSession& session, dbtl::DData& stream);
// Reads the header and asks for RGB output with the floating-point IDCT.
bool DimgJpegReadHeader(DimgJpegSession& session);
// Starts decompression; false unless the output is three components.
bool DimgJpegStartDecompress(DimgJpegSession& session);
// Decodes every scanline straight into its image row and finishes.
bool DimgJpegReadRows(DimgJpegSession& session, dbtl::DImage& image);
void DimgJpegEnd(DimgJpegSession& session);
