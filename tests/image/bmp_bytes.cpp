/*
 * Builds BMP file bytes from a Bmp description. Le32 and Le16 write fields little-endian, and
 * Bytes writes the 14-byte file header, then the info header zero-filled to InfoSize, then
 * Between, then the rows.
 */
#include "bmp_bytes.h"

namespace {

constexpr std::uint32_t kLongestPadding = 1024;

} // namespace

std::string Le32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Byte i takes bits 8i to 8i+7, so 0x01020304 gives 04 03 02 01.
        bytes[i] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

std::string Le16(std::uint16_t value)
{
    return Le32(value).substr(0, 2);
}

std::string Bmp::Bytes() const
{
    std::string info = Le32(infoSize_) + Le32(static_cast<std::uint32_t>(width_)) +
                       Le32(static_cast<std::uint32_t>(height_)) + Le16(1) + Le16(bitCount_) + Le32(compression_) +
                       Le32(0) + Le32(0) + Le32(0) + Le32(clrUsed_) + Le32(0);
    // A size above the cap is written into the header but not padded, so the header claims bytes
    // the file lacks.
    if (infoSize_ > info.size() && infoSize_ <= kLongestPadding) {
        info.resize(infoSize_, '\0');
    }
    // Worked number: with the default 40-byte header and no Between, the rows start at 14 + 40 =
    // 54, the default bfOffBits.
    const auto rowsAt = static_cast<std::uint32_t>(14 + info.size() + between_.size());
    const std::string body = info + between_ + rows_;
    return "BM" + Le32(static_cast<std::uint32_t>(14 + body.size())) + Le32(0) + Le32(offBits_.value_or(rowsAt)) +
           body;
}
