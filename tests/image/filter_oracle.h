#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A plain statement of the filtered scaling, written with run-time kinds,
// single channels and the vertical pass column by column, to check the
// generated scalers, resamplers and reducers. Pixel rules come from the pixel
// oracle. A rectangle is its first byte and the distance between its rows.
namespace filter_oracle {

struct Rect {
    int kind;
    std::uint8_t* first;
    std::ptrdiff_t pitch;
    std::uint32_t width;
    std::uint32_t height;
};

std::vector<int> Enlarge(const std::vector<int>& line, std::uint32_t newLength);
std::vector<int> Shrink(const std::vector<int>& line, std::uint32_t newLength);

// Widths first into 8-bit working channels, then heights.
void Resample(const Rect& dst, const Rect& src);
// The halving paths with alpha-weighted averages, else Resample.
void MipmapReduce(const Rect& dst, const Rect& src);

} // namespace filter_oracle
