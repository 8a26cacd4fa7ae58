/*
 * Reference scaler that works one channel at a time on whole int lines. Pixels are read and
 * written through the pixel oracle as four channels. Scale sends each line to Enlarge or Shrink
 * according to its new length. Resample runs every source row through Scale into a work buffer,
 * then each column of that buffer, and writes each finished column out. MipmapReduce averages 2 ×
 * 1, 1 × 2 or 2 × 2 blocks weighted by alpha when the sizes halve exactly, and otherwise falls
 * back to Resample.
 */
#include "filter_oracle.h"

#include "pixel_oracle.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace filter_oracle {

namespace {

using Channels = std::array<int, 4>;

// Because pitch is signed, a negative value lets a rectangle run upward in memory.
std::uint8_t* Pixel(const Rect& rect, std::uint32_t x, std::uint32_t y)
{
    return rect.first + static_cast<std::ptrdiff_t>(y) * rect.pitch +
           static_cast<std::ptrdiff_t>(x) * oracle::Bytes(rect.kind);
}

Channels Get(const Rect& rect, std::uint32_t x, std::uint32_t y)
{
    const oracle::Rgba c = oracle::Read(rect.kind, Pixel(rect, x, y));
    return {c.r, c.g, c.b, c.a};
}

void Put(const Rect& rect, std::uint32_t x, std::uint32_t y, const Channels& c)
{
    oracle::Write(rect.kind, Pixel(rect, x, y), {c[0], c[1], c[2], c[3]});
}

// A line whose length stays the same goes to Enlarge.
std::vector<int> Scale(const std::vector<int>& line, std::uint32_t newLength)
{
    return newLength >= line.size() ? Enlarge(line, newLength) : Shrink(line, newLength);
}

// Colour is weighted by alpha, and alpha is a plain mean. For example, pixels (200, ·, ·, 255) and
// (0, ·, ·, 0) give red 200 and alpha 127. Input that is entirely transparent gives all zeros.
Channels Average(const std::vector<Channels>& pixels)
{
    int weight = 0;
    for (const Channels& p : pixels) {
        weight += p[3];
    }
    if (weight == 0) {
        return {0, 0, 0, 0};
    }
    Channels out{};
    for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (const Channels& p : pixels) {
            sum += p[c] * p[3];
        }
        out[c] = sum / weight;
    }
    out[3] = weight / static_cast<int>(pixels.size());
    return out;
}

} // namespace

std::vector<int> Enlarge(const std::vector<int>& line, std::uint32_t newLength)
{
    const auto oldLength = static_cast<std::uint32_t>(line.size());
    // The position advances by repeated float addition rather than k × step, so its rounding
    // follows a running sum. For {0, 100} enlarged to 4, step is 0.5 and the outputs are 0, 50,
    // 100, 100; the last two are clamped to the final sample.
    const float step = static_cast<float>(oldLength) / static_cast<float>(newLength);
    std::vector<int> out;
    float position = 0.0f;
    for (std::uint32_t k = 0; k < newLength; ++k) {
        const auto i = static_cast<std::uint32_t>(std::floor(position));
        // The fraction is kept in units of 1/65536, and the interpolation floors. A falling delta
        // of 1 at the halfway point therefore moves a whole unit down.
        const auto f = static_cast<int>(std::floor((position - std::floor(position)) * 65536.0f));
        const std::uint32_t a = std::min(i, oldLength - 1);
        const std::uint32_t b = std::min(i + 1, oldLength - 1);
        const int delta = line[b] - line[a];
        out.push_back(line[a] + static_cast<int>(std::floor(delta * static_cast<double>(f) / 65536.0)));
        position = position + step;
    }
    return out;
}

std::vector<int> Shrink(const std::vector<int>& line, std::uint32_t newLength)
{
    const auto oldLength = static_cast<std::uint32_t>(line.size());
    const float step = static_cast<float>(oldLength) / static_cast<float>(newLength);
    // For each output, first holds the source index where its box starts and weight holds the part
    // of that pixel already used, in 1/256. Entry newLength closes the last box on the final pixel
    // at full weight.
    std::vector<std::uint32_t> first(newLength + 1);
    std::vector<std::uint32_t> weight(newLength + 1);
    float position = 0.0f;
    for (std::uint32_t k = 0; k < newLength; ++k) {
        first[k] = std::min(static_cast<std::uint32_t>(std::floor(position)), oldLength - 1);
        weight[k] = static_cast<std::uint32_t>(std::floor((position - std::floor(position)) * 256.0f));
        position = position + step;
    }
    first[newLength] = oldLength - 1;
    weight[newLength] = 256;
    // The box width in 1/256 units normalizes each total. For {10, 20, 30, 40} shrunk to 2, step
    // is 2.0 and the divisor is 512. The first box takes 10 + 20 = 30, scaled to 15; the second
    // takes 30 + 40 = 70, scaled to 35.
    const auto divisor = static_cast<std::uint64_t>(std::floor(256.0f * step));
    std::vector<int> out;
    for (std::uint32_t k = 0; k < newLength; ++k) {
        std::uint64_t total = static_cast<std::uint64_t>(line[first[k]]) * (256 - weight[k]) / 256;
        for (std::uint32_t i = first[k] + 1; i < first[k + 1]; ++i) {
            total += static_cast<std::uint64_t>(line[i]);
        }
        total += static_cast<std::uint64_t>(line[first[k + 1]]) * weight[k + 1] / 256;
        // Results are capped at 255.
        out.push_back(static_cast<int>(std::min<std::uint64_t>(255, 256 * total / divisor)));
    }
    return out;
}

void Resample(const Rect& dst, const Rect& src)
{
    // An empty source or target leaves the target untouched.
    if (dst.width == 0 || dst.height == 0 || src.width == 0 || src.height == 0) {
        return;
    }
    // The work buffer is destination width by source height, holding four channels per entry.
    std::vector<Channels> work(std::size_t{dst.width} * src.height);
    for (std::uint32_t y = 0; y < src.height; ++y) {
        for (int c = 0; c < 4; ++c) {
            std::vector<int> line;
            for (std::uint32_t x = 0; x < src.width; ++x) {
                line.push_back(Get(src, x, y)[c]);
            }
            const std::vector<int> scaled = Scale(line, dst.width);
            for (std::uint32_t x = 0; x < dst.width; ++x) {
                work[std::size_t{y} * dst.width + x][c] = scaled[x];
            }
        }
    }
    for (std::uint32_t x = 0; x < dst.width; ++x) {
        std::vector<Channels> column(dst.height);
        for (int c = 0; c < 4; ++c) {
            std::vector<int> line;
            for (std::uint32_t y = 0; y < src.height; ++y) {
                line.push_back(work[std::size_t{y} * dst.width + x][c]);
            }
            const std::vector<int> scaled = Scale(line, dst.height);
            for (std::uint32_t y = 0; y < dst.height; ++y) {
                column[y][c] = scaled[y];
            }
        }
        for (std::uint32_t y = 0; y < dst.height; ++y) {
            Put(dst, x, y, column[y]);
        }
    }
}

void MipmapReduce(const Rect& dst, const Rect& src)
{
    const bool column = dst.width == 1 && src.width == 1;
    const bool row = !column && dst.height == 1 && src.height == 1;
    // Halving needs the target to be exactly the floor of half the source. With an odd source the
    // last row or column is never read: a column of 5 reduced to 2 averages rows 0-1 and 2-3.
    if (column && dst.height == src.height / 2) {
        for (std::uint32_t y = 0; y < dst.height; ++y) {
            Put(dst, 0, y, Average({Get(src, 0, 2 * y), Get(src, 0, 2 * y + 1)}));
        }
    } else if (row && dst.width == src.width / 2) {
        for (std::uint32_t x = 0; x < dst.width; ++x) {
            Put(dst, x, 0, Average({Get(src, 2 * x, 0), Get(src, 2 * x + 1, 0)}));
        }
    } else if (!column && !row && dst.width == src.width / 2 && dst.height == src.height / 2) {
        for (std::uint32_t y = 0; y < dst.height; ++y) {
            for (std::uint32_t x = 0; x < dst.width; ++x) {
                Put(dst, x, y,
                    Average({Get(src, 2 * x, 2 * y), Get(src, 2 * x + 1, 2 * y), Get(src, 2 * x, 2 * y + 1),
                             Get(src, 2 * x + 1, 2 * y + 1)}));
            }
        }
    } else {
        Resample(dst, src);
    }
}

} // namespace filter_oracle
