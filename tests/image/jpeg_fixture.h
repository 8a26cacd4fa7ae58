#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// JPEG files for the reader's tests, written with libjpeg's compressor.
// `pixels` holds width x height samples of `components` (1 grey, 3 RGB).
std::string WriteJpeg(std::uint32_t width, std::uint32_t height, int components,
                      const std::vector<std::uint8_t>& pixels, int quality, bool progressive);

// A sequential RGB file whose three components come in a scan each.
std::string WriteJpegScanPerComponent(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                                      int quality);

// Overwrites the width and height of the first frame header.
std::string PatchJpegSize(const std::string& jpeg, std::uint16_t width, std::uint16_t height);

// Puts `count` empty scans before the end-of-image marker: each is the header
// of a scan over the first component's DC coefficients (a first pass in a
// progressive file, which libjpeg takes again without complaint) with no
// coded data after it, so each costs its 10 header bytes and a pass over
// every block of the component. Ten bytes a scan: 100,000 scans make 1 MB.
std::string WithEmptyScans(const std::string& jpeg, std::size_t count);
