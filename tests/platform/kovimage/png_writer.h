#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kovimage_test {

// A PNG written with libpng's own writer.
struct PngPicture {
    uint32_t width = 1;
    uint32_t height = 1;
    int colourType = 6; // PNG_COLOR_TYPE_RGB_ALPHA
    int bitDepth = 8;
    bool interlaced = false;
    // Samples of every row, in file order (one value per channel, or the
    // palette index); packed and made big-endian by the writer.
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette; // red, green, blue triples
    std::vector<uint8_t> paletteAlpha;
};

std::string writePng(const PngPicture& picture);

// The PNG with one more chunk after IHDR; `badCrc` damages its CRC.
std::string insertChunk(const std::string& png, const std::string& type, const std::string& data, bool badCrc = false);

} // namespace kovimage_test
