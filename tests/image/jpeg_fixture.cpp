/*
 * Builds JPEG test inputs with libjpeg and edits them at the byte level. WriteJpeg and
 * WriteJpegScanPerComponent both go through Compress and differ only in the callback that picks
 * the scan layout after the defaults and quality are set. PatchJpegSize and WithEmptyScans find
 * the first frame header with FrameHeader, then either rewrite its size fields or splice extra
 * scan headers in front of the last end-of-image marker. When no header is found, both return
 * their input unchanged.
 */
#include "jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// Where the first frame header (baseline or progressive) starts, found by
// walking the marker segments that precede it; npos when there is none.
std::size_t FrameHeader(const std::string& jpeg)
{
    // Offset 2 skips the start-of-image marker. The at + 10 bound keeps every field up to the
    // first component's identifier inside the string.
    std::size_t at = 2;
    while (at + 10 < jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            return at;
        }
        // The segment length is big-endian and counts its own two bytes but not the marker, so an
        // APP0 at 2 with length 16 moves the walk to 20. The walk also stops at any byte that
        // isn't 0xFF.
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
        at += 2 + length;
    }
    return std::string::npos;
}

// Compresses the pixels with libjpeg's defaults at the quality, after
// `arrange` has chosen the scans.
template <typename Arrange>
std::string Compress(std::uint32_t width, std::uint32_t height, int components, const std::vector<std::uint8_t>& pixels,
                     int quality, Arrange arrange)
{
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = width;
    compressor.image_height = height;
    compressor.input_components = components;
    compressor.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // libjpeg's defaults depend on in_color_space, so the colour space must be set before this
    // call.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    // Runs after the quality is set, so a scan script chosen here is not replaced by the defaults.
    arrange(compressor);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < height) {
        // Rows are tightly packed: row n starts at n x width x components bytes.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + std::size_t{compressor.next_scanline} * width * components);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    // jpeg_mem_dest allocated the buffer with malloc, so the bytes are copied out before it is
    // freed.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace

std::string WriteJpeg(std::uint32_t width, std::uint32_t height, int components,
                      const std::vector<std::uint8_t>& pixels, int quality, bool progressive)
{
    return Compress(width, height, components, pixels, quality, [progressive](jpeg_compress_struct& compressor) {
        if (progressive) {
            jpeg_simple_progression(&compressor);
        }
    });
}

std::string WriteJpegScanPerComponent(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                                      int quality)
{
    jpeg_scan_info scans[3];
    for (int i = 0; i < 3; ++i) {
        // Each scan covers one component (index i) over coefficients 0 to 63 with no successive
        // approximation, which keeps the file sequential.
        scans[i] = jpeg_scan_info{1, {i, 0, 0, 0}, 0, 63, 0, 0};
    }
    // scans is captured by reference and must live until Compress returns, because libjpeg reads
    // scan_info while compressing.
    return Compress(width, height, 3, pixels, quality, [&scans](jpeg_compress_struct& compressor) {
        compressor.scan_info = scans;
        compressor.num_scans = 3;
    });
}

std::string PatchJpegSize(const std::string& jpeg, std::uint16_t width, std::uint16_t height)
{
    std::string patched = jpeg;
    const std::size_t at = FrameHeader(jpeg);
    if (at != std::string::npos) {
        // After the marker (2 bytes), the length (2) and the precision (1) come the height and
        // then the width, each big-endian.
        patched[at + 5] = static_cast<char>(height >> 8);
        patched[at + 6] = static_cast<char>(height);
        patched[at + 7] = static_cast<char>(width >> 8);
        patched[at + 8] = static_cast<char>(width);
    }
    return patched;
}

std::string WithEmptyScans(const std::string& jpeg, std::size_t count)
{
    const std::size_t header = FrameHeader(jpeg);
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    if (header == std::string::npos || end == std::string::npos) {
        return jpeg;
    }
    const bool progressive = static_cast<unsigned char>(jpeg[header + 1]) == 0xC2;
    // Marker, length, precision, height, width, component count, then the
    // first component's identifier.
    const char component = jpeg[header + 10];
    // A sequential scan must span coefficients 0 to 63, while a progressive DC-first scan must end
    // at 0.
    const char lastCoefficient = progressive ? 0 : 63;
    // Length 8, one component with table selectors 0, start coefficient 0, then the end
    // coefficient and approximation 0.
    const std::string scan{'\xFF', '\xDA', 0, 8, 1, component, 0, 0, lastCoefficient, 0};
    std::string out = jpeg.substr(0, end);
    out.reserve(jpeg.size() + count * scan.size());
    for (std::size_t i = 0; i < count; ++i) {
        out += scan;
    }
    // The tail from the last end-of-image marker is appended after the scans.
    return out + jpeg.substr(end);
}
