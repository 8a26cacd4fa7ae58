#include "jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::string WriteJpeg(std::uint32_t width, std::uint32_t height, int components,
                      const std::vector<std::uint8_t>& pixels, int quality, bool progressive)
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
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&compressor);
    }
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + std::size_t{compressor.next_scanline} * width * components);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

std::string PatchJpegSize(const std::string& jpeg, std::uint16_t width, std::uint16_t height)
{
    std::string patched = jpeg;
    // Walk the marker segments that precede the frame header.
    std::size_t at = 2;
    while (at + 9 < patched.size() && static_cast<unsigned char>(patched[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(patched[at + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            patched[at + 5] = static_cast<char>(height >> 8);
            patched[at + 6] = static_cast<char>(height);
            patched[at + 7] = static_cast<char>(width >> 8);
            patched[at + 8] = static_cast<char>(width);
            break;
        }
        const std::size_t length = static_cast<unsigned char>(patched[at + 2]) << 8 | static_cast<unsigned char>(patched[at + 3]);
        at += 2 + length;
    }
    return patched;
}
