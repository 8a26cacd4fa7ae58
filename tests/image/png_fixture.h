#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// PNG files for the reader's tests, written with libpng's own writer.
struct PngPicture {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colourType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    bool interlaced = false;
    // Rows as PNG stores them (samples packed, 16-bit samples big-endian),
    // without filter bytes: height x row bytes.
    std::vector<std::uint8_t> rows;
    // Palette as red, green, blue triples.
    std::vector<std::uint8_t> palette;
    // tRNS: alpha per palette entry, or the transparent grey or RGB value.
    std::vector<std::uint8_t> paletteAlpha;
    std::optional<std::uint16_t> transparentGrey;
};

std::string WritePng(const PngPicture& picture);

// Bytes of a PNG row of the given samples at `bitDepth` (packed most
// significant first, 16-bit big-endian).
std::vector<std::uint8_t> PackSamples(const std::vector<std::uint16_t>& samples, int bitDepth);

// Inserts a chunk after IHDR; `crcDelta` damages its CRC.
std::string InsertChunk(const std::string& png, const std::string& type, const std::string& data,
                        std::uint32_t crcDelta = 0);

// The PNG's chunks behind the program's "DCI" signature, plain or with every
// byte XORed with the low 8 bits of its offset in the file.
std::string ToDci(const std::string& png, bool scrambled);
