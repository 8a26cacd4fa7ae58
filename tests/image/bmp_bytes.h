#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Hand-made BMP files for the reader's tests, including ones whose headers
// lie. The info header is InfoSize bytes (zero beyond the 40 that have fields;
// never padded past 1 KB, so that a header can claim more than the file has);
// Between follows it (masks, palette, a gap); then Rows.
class Bmp {
public:
    Bmp& Width(std::int32_t value) { width_ = value; return *this; }
    Bmp& Height(std::int32_t value) { height_ = value; return *this; }
    Bmp& BitCount(std::uint16_t value) { bitCount_ = value; return *this; }
    Bmp& Compression(std::uint32_t value) { compression_ = value; return *this; }
    Bmp& InfoSize(std::uint32_t value) { infoSize_ = value; return *this; }
    Bmp& ClrUsed(std::uint32_t value) { clrUsed_ = value; return *this; }
    // Default: where the rows start.
    Bmp& OffBits(std::uint32_t value) { offBits_ = value; return *this; }
    Bmp& Between(const std::string& value) { between_ = value; return *this; }
    Bmp& Rows(const std::string& value) { rows_ = value; return *this; }

    std::string Bytes() const;

private:
    std::int32_t width_ = 1;
    std::int32_t height_ = 1;
    std::uint16_t bitCount_ = 24;
    std::uint32_t compression_ = 0;
    std::uint32_t infoSize_ = 40;
    std::uint32_t clrUsed_ = 0;
    std::optional<std::uint32_t> offBits_;
    std::string between_;
    std::string rows_;
};

// Little-endian bytes of a value, for building fields by hand.
std::string Le32(std::uint32_t value);
std::string Le16(std::uint16_t value);
