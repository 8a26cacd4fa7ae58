/*
 * Connects libjpeg to a dbtl::DData stream. A source manager refills a fixed buffer from the
 * stream, an error manager longjmps back instead of exiting, messages are silenced, and a progress
 * hook counts scans and blocks and watches for the run ending. Each step function sets its own
 * setjmp point before calling into libjpeg, so an error inside it returns false from that step.
 * DimgJpegStart must come first and DimgJpegEnd last, and the stream it stores by pointer must
 * outlive the session.
 */
#include "image/load/dimg_jpeg_session.h"

#include "base/kov/kovrunending.h"
#include "image/load/dimg_reader_support.h"

#include <jerror.h>

namespace {

void SilentOutput(j_common_ptr) {}

void TermSource(j_decompress_ptr) {}

DimgJpegSource& SourceOf(j_decompress_ptr decompressor)
{
    return *reinterpret_cast<DimgJpegSource*>(decompressor->src);
}

// Exceptions are swallowed because these calls run inside libjpeg callbacks; failure is reported
// through ERREXIT instead.
bool SeekQuietly(dbtl::DData& stream, std::int64_t distance, int origin) noexcept
{
    try {
        return stream.Seek(distance, origin);
    } catch (...) {
        return false;
    }
}

} // namespace

void DimgJpegErrorExit(j_common_ptr decompressor)
{
    auto* error = reinterpret_cast<DimgJpegErrorManager*>(decompressor->err);
    // The jump goes to the setjmp point of whichever step is running, which then returns false.
    std::longjmp(error->exit, 1);
}

void DimgJpegInitSource(j_decompress_ptr decompressor)
{
    DimgJpegSource& source = SourceOf(decompressor);
    // Marks the start so that a read finding no data here counts as empty input, not a truncated
    // file.
    source.startOfFile = true;
    if (!SeekQuietly(*source.stream, 0, dbtl::DData::kBegin)) {
        ERREXIT(decompressor, JERR_FILE_READ);
    }
}

boolean DimgJpegFillInputBuffer(j_decompress_ptr decompressor)
{
    DimgJpegSource& source = SourceOf(decompressor);
    std::int64_t count = DimgReadQuiet(*source.stream, kDimgJpegBufferSize, source.buffer);
    // A result of zero or below means end of data or failure, and both are handled alike.
    if (count <= 0) {
        if (source.startOfFile) {
            ERREXIT(decompressor, JERR_INPUT_EMPTY);
        }
        // Running out after the first fill is only a warning, so the picture decoded so far is
        // kept.
        WARNMS(decompressor, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets libjpeg finish what it has.
        source.buffer[0] = 0xFF;
        source.buffer[1] = JPEG_EOI;
        count = 2;
    }
    // The buffer always restarts at its beginning, because libjpeg has used up all earlier bytes
    // when it asks for a refill.
    source.base.next_input_byte = source.buffer;
    source.base.bytes_in_buffer = static_cast<std::size_t>(count);
    source.startOfFile = false;
    return TRUE;
}

void DimgJpegSkipInputData(j_decompress_ptr decompressor, long count)
{
    if (count <= 0) {
        return;
    }
    DimgJpegSource& source = SourceOf(decompressor);
    const auto skip = static_cast<std::size_t>(count);
    // The skip stays inside the buffer when it can: skipping 100 bytes with 300 buffered leaves
    // 200.
    if (skip <= source.base.bytes_in_buffer) {
        source.base.next_input_byte += skip;
        source.base.bytes_in_buffer -= skip;
        return;
    }
    // Otherwise the rest of the skip is sought in the stream and the buffer is emptied, so the
    // next read refills it: skipping 500 bytes with 300 buffered seeks 200 ahead.
    const auto beyond = static_cast<std::int64_t>(skip - source.base.bytes_in_buffer);
    if (!SeekQuietly(*source.stream, beyond, dbtl::DData::kCurrent)) {
        ERREXIT(decompressor, JERR_FILE_READ);
    }
    source.base.next_input_byte = nullptr;
    source.base.bytes_in_buffer = 0;
}

void DimgJpegCountWork(j_common_ptr decompressor)
{
    const auto& decompress = *reinterpret_cast<j_decompress_ptr>(decompressor);
    DimgJpegWork& work = reinterpret_cast<DimgJpegProgress*>(decompressor->progress)->work;
    const auto scan = static_cast<std::uint32_t>(decompress.input_scan_number);
    // A scan number different from the last one counted marks a new scan. Its blocks are MCUs per
    // row x MCU rows x blocks per MCU, so a 2048-pixel 4:2:0 colour scan adds 128 x 128 x 6 =
    // 98,304.
    if (scan != work.scans) {
        work.scans = scan;
        work.blocks += std::uint64_t{decompress.MCUs_per_row} * decompress.MCU_rows_in_scan *
                       static_cast<std::uint32_t>(decompress.blocks_in_MCU);
        // Passing either bound aborts through the error manager, so the running step returns false
        // before the scan is decoded.
        if (work.scans > kDimgJpegMaxScans || work.blocks > kDimgJpegMaxBlocks) {
            ERREXIT1(decompressor, JERR_BAD_SCAN_SCRIPT, decompress.input_scan_number);
        }
    }
    // The stop is recorded before the abort, so the caller can tell it apart from a refusal.
    if (kovRunEnding()) {
        work.stopped = true;
        ERREXIT(decompressor, JERR_FILE_READ);
    }
}

bool DimgJpegStart(DimgJpegSession& session, dbtl::DData& stream)
{
    session.created = false;
    session.decompressor.err = jpeg_std_error(&session.error.base);
    session.error.base.error_exit = DimgJpegErrorExit;
    session.error.base.output_message = SilentOutput;
    // Marked first: a decompressor that fails half-made is still destroyed,
    // which libjpeg allows on the zeroed record.
    session.created = true;
    // Each step sets its own setjmp point, because a jump target is valid only while the frame of
    // the function that set it is live.
    if (setjmp(session.error.exit)) {
        return false;
    }
    jpeg_create_decompress(&session.decompressor);

    DimgJpegSource& source = session.source;
    source.base.next_input_byte = nullptr;
    source.base.bytes_in_buffer = 0;
    source.base.init_source = DimgJpegInitSource;
    source.base.fill_input_buffer = DimgJpegFillInputBuffer;
    source.base.skip_input_data = DimgJpegSkipInputData;
    // libjpeg's own restart resynchronisation is used unchanged.
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = TermSource;
    source.stream = &stream;
    source.buffer = session.buffer;
    source.startOfFile = true;
    session.decompressor.src = &source.base;

    session.progress.base.progress_monitor = DimgJpegCountWork;
    session.progress.work = DimgJpegWork{};
    session.decompressor.progress = &session.progress.base;
    return true;
}

bool DimgJpegReadHeader(DimgJpegSession& session)
{
    if (setjmp(session.error.exit)) {
        return false;
    }
    jpeg_read_header(&session.decompressor, TRUE);
    // These are set after the header is read, because reading it fills in default values for these
    // fields.
    session.decompressor.out_color_space = JCS_RGB;
    session.decompressor.dct_method = JDCT_FLOAT;
    return true;
}

bool DimgJpegStartDecompress(DimgJpegSession& session)
{
    if (setjmp(session.error.exit)) {
        return false;
    }
    jpeg_start_decompress(&session.decompressor);
    // Anything other than three output components after asking for RGB counts as a failure.
    return session.decompressor.output_components == 3;
}

bool DimgJpegReadRows(DimgJpegSession& session, dbtl::DImage& image)
{
    jpeg_decompress_struct& decompressor = session.decompressor;
    if (setjmp(session.error.exit)) {
        return false;
    }
    while (decompressor.output_scanline < decompressor.output_height) {
        // Each scanline is decoded straight into the image row at output_scanline, so the image
        // must be output_width wide and three bytes per pixel, as ReadJpeg creates it.
        JSAMPROW row = image.GetPixelPtr(0, static_cast<std::int32_t>(decompressor.output_scanline));
        if (jpeg_read_scanlines(&decompressor, &row, 1) != 1) {
            return false;
        }
    }
    // Reached only when every row is in; finishing also reads on to the end-of-image marker, and
    // errors there still return false.
    jpeg_finish_decompress(&decompressor);
    return true;
}

void DimgJpegEnd(DimgJpegSession& session)
{
    // The check makes the record be destroyed only once, even if DimgJpegEnd is called again.
    if (session.created) {
        jpeg_destroy_decompress(&session.decompressor);
        session.created = false;
    }
}
