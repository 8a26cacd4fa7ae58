#pragma once

#include <cstdint>
#include <string>
#include <vector>

// JPEG files for the reader's tests, written with libjpeg's compressor.
// `pixels` holds width x height samples of `components` (1 grey, 3 RGB).
std::string WriteJpeg(std::uint32_t width, std::uint32_t height, int components,
                      const std::vector<std::uint8_t>& pixels, int quality, bool progressive);

// Overwrites the width and height of the first frame header.
std::string PatchJpegSize(const std::string& jpeg, std::uint16_t width, std::uint16_t height);
